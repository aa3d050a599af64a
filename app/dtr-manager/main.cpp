// dtr-manager: the EDP office's desk window.
#include "DtrVersion.h"
#include "ManagerWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (printVersionWhenAsked(argc, argv, "dtr-manager"))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtr-manager"));

    ManagerWindow window;
    // Pages: registered fingers.

    // Pages: employees, departments, terminals, punches and time sheets.

    window.show();
    return QApplication::exec();
}

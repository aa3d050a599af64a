// dtr-manager: the EDP office's desk window.
#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-manager/FingersPage.h"
#include "dtr-manager/ManagerConnection.h"
#include "dtr-manager/ManagerWindow.h"
#include "dtr-manager/office/OfficePages.h"
#include "DtrVersion.h"
#include "common/HelpRequest.h"
#include "startup/SettingsLoader.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

// Answers a version or help request first, before QApplication exists, so both work without a
// display. Otherwise it opens the connection, builds the administration on its session, and fills
// and shows the window.
int main(int argc, char *argv[])
{
    if (printVersionWhenAsked(argc, argv, "dtr-manager"))
        return 0;
    if (helpRequested(argc, argv)) {
        std::printf("Usage: dtr-manager [OPTION]...\nThe EDP office's desk window, on the kiosk's database and "
                    "reader.\n%s",
                    qPrintable(startupSettingsHelp()));
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtr-manager"));

    // The kiosk's settings and connection rules: --config FILE, dtr/kiosk.ini, the password file.
    ManagerConnection connection;
    QString error;
    if (!connection.open(QApplication::arguments(), &error)) {
        // Written to the error stream as well as the box, so a start from a terminal or script
        // leaves a trace.
        std::fprintf(stderr, "dtr-manager: %s\n", qPrintable(error));
        QMessageBox::critical(nullptr, QStringLiteral("dtr-manager"), error);
        return 1;
    }
    SqlPayrollAdministration admin(connection.session(), connection.settings().database.kind);

    // Declared after the connection and the administration, and so destroyed before them; the
    // fingers page holds a reference to the one and a reader pointer from the other.
    ManagerWindow window;
    // Pages: registered fingers.
    window.addPage(new FingersPage(admin, connection.readers(), connection.readerError()), QStringLiteral("Fingers"));

    // Pages: employees, departments, terminals, punches and time sheets.
    addOfficePages(window, admin);

    window.show();
    return QApplication::exec();
}

// dtr-manager: the EDP office's desk window.
#include "ManagerWindow.h"
#include "OfficePages.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "database/embedded/EmbeddedConnection.h"

#include <QApplication>
#include <QSysInfo>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtr-manager"));

    ManagerWindow window;
    // Pages: registered fingers.

    // Pages: employees, departments, terminals, punches and time sheets.
    // Until the window's connection set-up is in place: "--database FILE" opens an embedded file.
    std::unique_ptr<EmbeddedConnection> officeSession;
    std::unique_ptr<SqlPayrollAdministration> officeAdmin;
    if (const qsizetype at = QApplication::arguments().indexOf(QStringLiteral("--database"));
        at > 0 && at + 1 < QApplication::arguments().size()) {
        auto opened = EmbeddedConnection::open(QApplication::arguments().at(at + 1), QSysInfo::machineHostName());
        if (!opened.ok()) {
            std::fprintf(stderr, "dtr-manager: %s\n", qPrintable(opened.status.description()));
            return 1;
        }
        officeSession = std::move(opened.value);
        officeAdmin = std::make_unique<SqlPayrollAdministration>(*officeSession, DatabaseSettings::Kind::Embedded);
        addOfficePages(window, *officeAdmin);
    }

    window.show();
    return QApplication::exec();
}

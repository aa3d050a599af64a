// dtr-kiosk: reads the start-up settings, builds the real adapters and runs Main.
#include "DtrVersion.h"
#include "database/DatabaseOpener.h"
#include "dtr-kiosk/KioskApplication.h"
#include "platform/QtMessageBoxService.h"
#include "startup/login/ServerLoginComponent.h"
#include "startup/modConnection.h"
#include "startup/SettingsLoader.h"

#include <QApplication>
#include <QSysInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (printVersionWhenAsked(argc, argv, "dtr-kiosk"))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtr-kiosk"));
    // No display name: the window system would add it to every title, and the
    // window's and the boxes' captions are exactly their own.

    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs("Usage: dtr-kiosk [--config FILE] [--database FILE] [--site-code CODE] ...\n"
                   "See README.md for every setting.\n",
                   stdout);
        return 0;
    }

    QtMessageBoxService boxes;
    const SettingsLoadResult loaded = loadStartupSettings(arguments);
    if (!loaded.ok()) {
        std::fprintf(stderr, "dtr-kiosk: %s\n", qPrintable(loaded.error));
        boxes.show(loaded.error, MessageIcon::Critical, QStringLiteral("Message"));
        return 2;
    }

    DatabaseOpener opener(loaded.settings.database, QSysInfo::machineHostName());
    // Connection mode "1": the server checks the sign-in; the embedded file has no logins to check.
    auto signIn = [&]() -> std::unique_ptr<LoginComponent> {
        if (loaded.settings.database.kind == DatabaseSettings::Kind::Embedded) {
            std::fputs("dtr-kiosk: connection mode 1 needs a server database (DatabaseKind)\n", stderr);
            return nullptr;
        }
        return std::make_unique<ServerLoginComponent>(opener, loaded.settings.database.server);
    };
    modConnection connection(loaded.settings, opener, boxes, signIn);
    KioskApplication kiosk(loaded.settings, connection, boxes);
    if (!connection.Main([&] { kiosk.showMainForm(); })) {
        if (!connection.connectionError().isEmpty())
            std::fprintf(stderr, "dtr-kiosk: %s\n", qPrintable(connection.connectionError()));
        return 1;
    }
    if (qEnvironmentVariableIsSet("DTR_STARTUP_PROBE")) {
        // The start-up benchmark: say when the window is shown and painted, then end.
        QTimer::singleShot(0, &app, [] {
            QCoreApplication::processEvents();
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return app.exec();
}

// dtr-kiosk: reads the start-up settings, builds the real adapters and runs Main.
#include "DtrVersion.h"
#include "common/HelpRequest.h"
#include "logging/LogCategories.h"
#include "logging/SystemLog.h"
#include "database/DatabaseOpener.h"
#include "dtr-kiosk/KioskApplication.h"
#include "controls/QtMessageBoxes.h"
#include "startup/login/ServerLoginComponent.h"
#include "startup/modConnection.h"
#include "startup/SettingsLoader.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QSysInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (printVersionWhenAsked(argc, argv, "dtr-kiosk"))
        return 0;
    if (helpRequested(argc, argv)) {
        std::printf("Usage: dtr-kiosk [OPTION]...\nThe daily time record kiosk.\n%s", qPrintable(startupSettingsHelp()));
        return 0;
    }
    installSystemLog("dtr-kiosk");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dtr-kiosk"));
    // No display name: the window system would add it to every title, and the
    // window's and the boxes' captions are exactly their own.

    const QStringList arguments = QApplication::arguments();
    QtMessageBoxes boxes;
    const SettingsLoadResult loaded = loadStartupSettings(arguments);
    if (!loaded.ok()) {
        qCCritical(lcStartup).noquote() << loaded.error;
        boxes.showMessage(loaded.error, MessageIcon::Critical, QStringLiteral("Message"));
        return 2;
    }

    DatabaseOpener opener(loaded.settings.database, QSysInfo::machineHostName());
    // Connection mode "1": the server checks the sign-in; the embedded file has no logins to check.
    auto signIn = [&]() -> std::unique_ptr<LoginComponent> {
        if (loaded.settings.database.kind == DatabaseSettings::Kind::Embedded) {
            qCCritical(lcStartup) << "connection mode 1 needs a server database (DatabaseKind)";
            return nullptr;
        }
        return std::make_unique<ServerLoginComponent>(opener, loaded.settings.database.server);
    };
    modConnection connection(loaded.settings, opener, boxes, signIn);
    KioskApplication kiosk(loaded.settings, connection, boxes);
    // Without the keys of the sealed fingers every finger would look unregistered: no start.
    bool keysRefused = false;
    if (!connection.Main([&] {
            keysRefused = !kiosk.loadTemplateKeys();
            if (!keysRefused)
                kiosk.showMainForm();
        })
        || keysRefused)
        return 1; // its cause was logged before its box was shown
    if (qgetenv("DTR_STARTUP_PROBE") == "window") {
        // The package check: how the window system shows the kiosk's window, a few seconds in.
        QTimer::singleShot(3000, &app, [] {
            const QWidget *window = QApplication::activeWindow();
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (auto it = windows.begin(); !window && it != windows.end(); ++it)
                window = (*it)->isVisible() ? *it : nullptr;
            const QScreen *screen = QGuiApplication::primaryScreen();
            if (window && screen)
                std::printf("window %dx%d full-screen=%d screen %dx%d\n", window->width(), window->height(),
                            window->isFullScreen() ? 1 : 0, screen->geometry().width(), screen->geometry().height());
            std::fflush(stdout);
        });
    } else if (qEnvironmentVariableIsSet("DTR_STARTUP_PROBE")) {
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

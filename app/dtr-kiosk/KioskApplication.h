#pragma once

#include "fingerprint/devices/DeviceBackend.h"
#include "kiosk/ReaderLink.h"
#include "platform/SystemClockSetter.h"
#include "startup/StartupSettings.h"

#include <memory>

class BackgroundReporting;
class BackgroundWorker;
class DesktopCharacterService;
class MessageBoxes;
class QWidget;
class QtPendingEvents;
class QtTimerFactory;
class SqlTimeKeepingDatabase;
class SystemLocalClock;
class TemplateProtection;
class frmMain;
class modConnection;
class modTime;
class OfflineKiosk;
class CachedTimeKeepingDatabase;
class TimeKeepingDatabase;

// Wires the real adapters to the kiosk screen once start-up has succeeded.
class KioskApplication
{
public:
    // clockSetter: how the server's time is applied; by default systemd-timedated.
    KioskApplication(const StartupSettings &settings, modConnection &connection, MessageBoxes &boxes,
                     std::unique_ptr<SystemClockSetter> clockSetter = nullptr);
    ~KioskApplication();

    void showMainForm();
    // Loads the site's template keys and checks them against the keys the database's sealed
    // fingers use; false (with the reason logged and shown) when the kiosk must not start.
    bool loadTemplateKeys();

private:
    ReaderLinkFactory readerLinkFactory();
    // OfflinePunches=on with a server: the journal, the forwarder and its thread.
    void startKeepingPunches();
    // The database the window uses: with punches kept on the kiosk, the server with the cache behind it.
    TimeKeepingDatabase &formDatabase();
    // The heartbeats and refused attempts, on the background thread with their own connection.
    void startReporting();

    const StartupSettings &m_settings;
    modConnection &m_connection;
    MessageBoxes &m_boxes;
    std::unique_ptr<SqlTimeKeepingDatabase> m_database;
    std::shared_ptr<const TemplateProtection> m_protection;
    std::unique_ptr<fpsdk::DeviceBackend> m_readerBackend;   // outlives the form's reader link
    std::unique_ptr<SystemClockSetter> m_clockSetter;
    std::unique_ptr<modTime> m_time;
    std::unique_ptr<SystemLocalClock> m_clock;
    std::unique_ptr<BackgroundWorker> m_reportWorker;
    std::unique_ptr<BackgroundReporting> m_reports;           // outlives the form, which reports to it
    std::unique_ptr<QtTimerFactory> m_timers;
    std::unique_ptr<QtPendingEvents> m_pendingEvents;
    std::unique_ptr<DesktopCharacterService> m_characters;
    std::unique_ptr<QWidget> m_fullScreenHost;
    std::unique_ptr<frmMain> m_form;
    std::unique_ptr<OfflineKiosk> m_offline; // OfflinePunches=on: goes before the form's database
    std::unique_ptr<CachedTimeKeepingDatabase> m_cached; // the window's database then
};

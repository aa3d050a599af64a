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
class frmMain;
class modConnection;
class modTime;

// Wires the real adapters to the kiosk screen once start-up has succeeded.
class KioskApplication
{
public:
    // clockSetter: how the server's time is applied; by default systemd-timedated.
    KioskApplication(const StartupSettings &settings, modConnection &connection, MessageBoxes &boxes,
                     std::unique_ptr<SystemClockSetter> clockSetter = nullptr);
    ~KioskApplication();

    void showMainForm();

private:
    ReaderLinkFactory readerLinkFactory();
    // The heartbeats and refused attempts, on the background thread with their own connection.
    void startReporting();

    const StartupSettings &m_settings;
    modConnection &m_connection;
    MessageBoxes &m_boxes;
    std::unique_ptr<SqlTimeKeepingDatabase> m_database;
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
};

#pragma once

#include "StartupSettings.h"

#include <memory>

class MessageBoxService;
class modConnection;
class QWidget;
class SqlTimeKeepingDatabase;
class TimedatedClockSetter;
class modTime;

// Wires the real adapters to the main form once start-up has succeeded.
class KioskApplication
{
public:
    KioskApplication(const StartupSettings &settings, modConnection &connection, MessageBoxService &boxes);
    ~KioskApplication();

    void showMainForm();

private:
    const StartupSettings &m_settings;
    modConnection &m_connection;
    MessageBoxService &m_boxes;
    std::unique_ptr<SqlTimeKeepingDatabase> m_database;
    std::unique_ptr<TimedatedClockSetter> m_clock;
    std::unique_ptr<modTime> m_time;
    std::unique_ptr<QWidget> m_window;
};

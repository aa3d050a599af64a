#pragma once

class MessageBoxes;
class SystemClockSetter;
class TimeKeepingDatabase;

// Keeps the kiosk's clock equal to the database server's clock.
class modTime
{
public:
    modTime(TimeKeepingDatabase &database, SystemClockSetter &clock, MessageBoxes &boxes);

    // Asks the server for its local date and time and sets this computer's
    // clock to it. No row: nothing happens. A failing query: one box, the clock
    // unchanged. With the embedded file the server clock is this computer's
    // own, so the clock is left alone.
    void SetTimeFromServer();

private:
    TimeKeepingDatabase &m_database;
    SystemClockSetter &m_clock;
    MessageBoxes &m_boxes;
};

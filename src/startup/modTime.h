#pragma once

#include "startup/ServerClockBounds.h"

class LocalClock;
class MessageBoxes;
class SystemClockSetter;
class TimeKeepingDatabase;

// Keeps the kiosk's clock equal to the database server's clock.
class modTime
{
public:
    modTime(TimeKeepingDatabase &database, SystemClockSetter &clock, MessageBoxes &boxes, const LocalClock &now,
            ServerClockBounds bounds);

    // Asks the server for its local date and time and sets this computer's
    // clock to it. No row: nothing happens. A failing query: one box, the clock
    // unchanged. With the embedded file the server clock is this computer's
    // own, so the clock is left alone. A server time outside the bounds is
    // refused and logged with both times, and the clock kept; a refusal by the
    // system to set the clock is logged.
    void SetTimeFromServer();

private:
    // Empty when the server's time may be taken, else why not.
    QString implausibility(const QDateTime &server, const QDateTime &local) const;

    TimeKeepingDatabase &m_database;
    SystemClockSetter &m_clock;
    MessageBoxes &m_boxes;
    const LocalClock &m_now;
    ServerClockBounds m_bounds;
};

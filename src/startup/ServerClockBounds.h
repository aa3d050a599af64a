#pragma once

#include <QDateTime>

// What a server time must satisfy before it becomes this computer's: a server whose own clock
// went wrong would otherwise carry every kiosk with it (a punch stamped a year ahead locks its
// employee out until then).
struct ServerClockBounds
{
    // The largest step, either way, from this computer's clock to the server's.
    qint64 maxStepSeconds = 60 * 60;
    // No true time lies before this (the program's build): a server time before it is wrong, and
    // this computer's own clock before it is wrong too, so that then any step is taken.
    QDateTime notBefore;
};

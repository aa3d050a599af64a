#pragma once

#include <QDateTime>

// One punch of a day as the kiosk stored it: the wall clock's date and time, IN or OUT.
struct DayPunch
{
    QDateTime at;
    bool timeIn = false;
};

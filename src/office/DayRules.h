#pragma once

#include "office/rules/HolidayCalendar.h"
#include "office/rules/RoundingPolicy.h"
#include "office/rules/ScheduleBook.h"

#include <QTimeZone>

// Everything a time sheet's day results are computed with: the schedules, the holidays, the
// site's rounding, its code (for its own holidays) and its time zone.
struct DayRules
{
    ScheduleBook schedules;
    HolidayCalendar holidays;
    RoundingPolicy rounding;
    QString siteCode;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

#pragma once

#include "office/rules/DayPunch.h"
#include "office/rules/DayResult.h"
#include "office/rules/Holiday.h"
#include "office/rules/RoundingPolicy.h"
#include "office/rules/ScheduleBook.h"
#include "office/rules/SiteClock.h"

#include <QList>

// Computes the day's result of one employee from the day's punches, the shift the schedule gives
// that date, the holiday of that date and the site's rounding, in the site's time zone
// (docs/timesheet.md, "Day results"). No database, no widgets: everything comes in as values.
class DayCalculator
{
public:
    DayCalculator(const QTimeZone &zone, const RoundingPolicy &rounding);

    // punches: the day's punches in time order (as the time sheet groups them: the day of the
    // first IN); holiday may be null.
    DayResult compute(QDate date, const QList<DayPunch> &punches, const ScheduleBook::Lookup &schedule,
                      const Holiday *holiday) const;

private:
    struct Span
    {
        qint64 begin = 0; // real minutes since the epoch
        qint64 end = 0;
    };
    struct Pairing
    {
        QList<Span> spans;
        bool incomplete = false; // an IN without OUT or an OUT without IN
    };
    qint64 instantOf(const QDateTime &at) const;
    Pairing pair(const QList<DayPunch> &punches) const;
    qint64 nightMinutes(const QList<Span> &spans, QTime nightStart, QTime nightEnd) const;

    SiteClock m_clock;
    RoundingPolicy m_rounding;
};

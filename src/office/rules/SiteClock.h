#pragma once

#include <QDate>
#include <QHash>
#include <QTimeZone>

// Turns the site's wall clock (a date and a minute of that day) into a count of real minutes,
// so that a span across a daylight-saving change is as long as it really was. Dates without a
// change are answered from a per-date offset (the common case, cheap); dates with one through
// QTimeZone. Not for use by two threads at once.
class SiteClock
{
public:
    explicit SiteClock(const QTimeZone &zone);

    // Minutes since the epoch of that wall clock time; minuteOfDay may be 1440 (the next midnight).
    qint64 instant(QDate date, int minuteOfDay) const;
    const QTimeZone &zone() const { return m_zone; }

private:
    struct DateOffset
    {
        bool changes = false; // the offset at the date's start differs from its end
        int offsetMinutes = 0;
    };
    const DateOffset &offsetOn(QDate date) const;

    QTimeZone m_zone;
    mutable QHash<qint64, DateOffset> m_offsets;
};

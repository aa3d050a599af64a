#include "office/rules/SiteClock.h"

#include <QDateTime>

SiteClock::SiteClock(const QTimeZone &zone) : m_zone(zone)
{
}

const SiteClock::DateOffset &SiteClock::offsetOn(QDate date) const
{
    const qint64 day = date.toJulianDay();
    auto it = m_offsets.find(day);
    if (it != m_offsets.end())
        return it.value();
    DateOffset offset;
    const QDateTime start(date, QTime(0, 0), m_zone);
    const QDateTime end(date, QTime(23, 59), m_zone);
    offset.offsetMinutes = start.offsetFromUtc() / 60;
    offset.changes = end.offsetFromUtc() / 60 != offset.offsetMinutes;
    return m_offsets.insert(day, offset).value();
}

qint64 SiteClock::instant(QDate date, int minuteOfDay) const
{
    if (minuteOfDay >= 24 * 60) {
        date = date.addDays(minuteOfDay / (24 * 60));
        minuteOfDay %= 24 * 60;
    }
    const DateOffset &offset = offsetOn(date);
    if (!offset.changes) {
        const qint64 epochDay = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
        return epochDay * 24 * 60 + minuteOfDay - offset.offsetMinutes;
    }
    // A wall clock time the change skipped is read with the offset before the change (02:30 is
    // 03:30); one it repeats, as Qt resolves it (its first occurrence).
    const QDateTime at(date, QTime(minuteOfDay / 60, minuteOfDay % 60), m_zone);
    return at.toSecsSinceEpoch() / 60;
}

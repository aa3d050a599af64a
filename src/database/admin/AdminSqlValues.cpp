/*
 * Converts database values to text, days and times, and days and times to ISO-style text. A null
 * value gives empty text or an invalid date.
 */
#include "database/admin/AdminSqlValues.h"

namespace AdminSqlValues {

QString textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QDateTime naiveTime(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime t = value.toDateTime();
        // Keeps the clock reading and only labels it UTC: 08:00 stays 08:00, and no daylight
        // saving change distorts differences.
        return QDateTime(t.date(), t.time(), Qt::UTC);
    }
    // "yyyy-MM-dd HH:mm:ss" (or with a 'T'), read by hand: this runs for every punch of a year.
    const QString s = value.toString();
    if (s.size() < 19)
        return {};
    // Reads digits at fixed places without checking the separators. From "2024-03-05 08:30:15.250"
    // it takes 08:30:15 and ignores the fraction.
    auto num = [&](int at, int len) {
        int n = 0;
        for (int i = at; i < at + len; ++i)
            n = n * 10 + (s.at(i).unicode() - '0');
        return n;
    };
    return QDateTime(QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(num(11, 2), num(14, 2), num(17, 2)), Qt::UTC);
}

QDate dayOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate();
    // The first ten characters are the day, so a time after it does no harm.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dayText(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

} // namespace AdminSqlValues

/*
 * Builds and compares punch codes; matches() recomputes the code through make().
 */
#include "database/ControlCode.h"

namespace ControlCode {

qint64 checkNumber(const QDateTime &at)
{
    const QTime time = at.time();
    const QDate date = at.date();
    const qint64 secondsOfDay = time.hour() * 3600 + time.minute() * 60 + time.second();
    // For 08:00:00 and date number 20240102: 28800 * 97 + 20240102 = 23033702, remainder 3033720.
    // Milliseconds are ignored.
    const qint64 dateNumber = qint64(date.year()) * 10000 + date.month() * 100 + date.day();
    return (secondsOfDay * 97 + dateNumber) % 9999991;
}

QString make(const QString &transCode, const QDateTime &at)
{
    return transCode + at.date().toString(QStringLiteral("yyyyMMdd")) + QString::number(checkNumber(at));
}

bool matches(const QString &controlCode, const QString &transCode, const QDateTime &at)
{
    return controlCode == make(transCode, at);
}

} // namespace ControlCode

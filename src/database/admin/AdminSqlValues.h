#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Reading and writing the administration's values the same way on every backend.
namespace AdminSqlValues {

// The text of a column; null for NULL.
QString textOf(const QVariant &value);
// A punch time as stored (a date-time, or "yyyy-MM-dd HH:mm:ss" text on the file); invalid for NULL.
// Punch times are wall-clock times without a zone: kept as UTC so that no daylight-saving rule shifts them.
QDateTime naiveTime(const QVariant &value);
// A day as stored (a date, or "yyyy-MM-dd" text on the file); invalid for NULL.
QDate dayOf(const QVariant &value);
// "yyyy-MM-dd HH:mm:ss", as the commands bind a time.
QString timeText(const QDateTime &t);
// "yyyy-MM-dd", as the commands bind a day.
QString dayText(const QDate &day);

} // namespace AdminSqlValues

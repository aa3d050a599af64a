#pragma once

#include <QDateTime>
#include <QString>

// Dates and times travel to the database as month-first text with "/" and ":".
namespace PunchDateFormat {

inline const QString kDate = QStringLiteral("MM/dd/yyyy");
inline const QString kDateTime = QStringLiteral("MM/dd/yyyy HH:mm:ss");
// How the embedded file stores them, so that text order is time order.
inline const QString kStoredDate = QStringLiteral("yyyy-MM-dd");
inline const QString kStoredDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Strict: an invalid QDate/QDateTime unless the text has exactly that form.
inline QDate parseDate(const QString &text) { return QDate::fromString(text, kDate); }
inline QDateTime parseDateTime(const QString &text) { return QDateTime::fromString(text, kDateTime); }

} // namespace PunchDateFormat

#pragma once

#include <QDateTime>
#include <QString>

// The control code that travels with every punch: the transaction code, the
// date as yyyyMMdd and a check number computed from the time of day and the
// date. The check number is agreed with the database side, which recomputes it
// from the punch's date and time and refuses a punch whose code does not agree:
//   check = ((hour * 3600 + minute * 60 + second) * 97 + yyyyMMdd) mod 9999991
// written in decimal without leading zeros. The same rule is in the embedded
// backend and in the server procedures (sql/).
namespace ControlCode {

QString make(const QString &transCode, const QDateTime &at);
qint64 checkNumber(const QDateTime &at);
bool matches(const QString &controlCode, const QString &transCode, const QDateTime &at);

} // namespace ControlCode

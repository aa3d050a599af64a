#pragma once

#include <QString>

// The text forms of the clock's time.
namespace ClockTimeText {

// The field of exactly 8 characters that ClockTime is kept in: longer text is cut,
// shorter text is padded with blanks on the right.
QString fixedField(const QString &text);

// The number a field begins with, blanks anywhere ignored (a sign, digits, a decimal
// point, an exponent); 0 when it does not begin with a number.
double fieldValue(const QString &field);

// A whole number written with at least two digits ("07", "75", "-03", "123").
QString twoDigits(long long value);

} // namespace ClockTimeText

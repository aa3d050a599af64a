/*
 * Converts between the clock's eight-character time text and numbers. The functions keep no state
 * and report no errors: text that does not begin with a number reads as 0.
 */
#include "controls/clock/ClockTimeText.h"

#include <QByteArray>

#include <cstdlib>

namespace ClockTimeText {

QString fixedField(const QString &text)
{
    return text.left(8).leftJustified(8, QLatin1Char(' '));
}

double fieldValue(const QString &field)
{
    QByteArray compact;
    for (QChar c : field) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        // A character outside ASCII becomes '?', which no later step accepts, so the number ends
        // there.
        compact.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    }
    // The longest prefix that reads as a decimal number.
    int i = 0;
    const int n = int(compact.size());
    if (i < n && (compact[i] == '+' || compact[i] == '-'))
        ++i;
    int digits = 0;
    while (i < n && compact[i] >= '0' && compact[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && compact[i] == '.') {
        ++i;
        while (i < n && compact[i] >= '0' && compact[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    int end = i;
    if (i < n && (compact[i] == 'e' || compact[i] == 'E' || compact[i] == 'd' || compact[i] == 'D')) {
        int j = i + 1;
        if (j < n && (compact[j] == '+' || compact[j] == '-'))
            ++j;
        const int exponentStart = j;
        while (j < n && compact[j] >= '0' && compact[j] <= '9')
            ++j;
        if (j > exponentStart) {
            compact[i] = 'e';
            end = j;
        }
    }
    return compact.left(end).toDouble();
}

QString twoDigits(long long value)
{
    const QString digits = QString::number(std::llabs(value)).rightJustified(2, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace ClockTimeText

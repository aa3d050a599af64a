/*
 * Gives a day's kind its lower-case English wording, in which "absent" also answers for a value
 * that matches none of the cases.
 */
#include "office/rules/DayResult.h"

QString DayResult::kindText(Kind kind)
{
    switch (kind) {
    case Kind::WorkingDay:
        return QStringLiteral("working day");
    case Kind::RestDay:
        return QStringLiteral("rest day");
    case Kind::Holiday:
        return QStringLiteral("holiday");
    case Kind::Incomplete:
        return QStringLiteral("incomplete");
    case Kind::Absent:
        break;
    }
    return QStringLiteral("absent");
}

/*
 * Works out a shift's length, validates its settings and decides the break to deduct. Validation
 * stops at the first problem, and its later checks build on the earlier ones.
 */
#include "office/rules/Shift.h"

int Shift::nominalMinutes() const
{
    if (!start.isValid() || !end.isValid())
        return 0;
    const int from = start.msecsSinceStartOfDay() / 60000;
    const int to = end.msecsSinceStartOfDay() / 60000;
    // 22:00 to 06:00 is 1320 to 360, so 360 + 1440 - 1320 = 480 minutes. Equal times come out as
    // 1440.
    return to > from ? to - from : to + 24 * 60 - from;
}

QString Shift::problem() const
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("A shift needs a code.");
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("Shift %1 needs a start and an end (HH:mm).").arg(code);
    // Start and end are times of day, so a shift is at most 24 hours; the same time twice would be
    // either none or a whole day: refused as ambiguous.
    if (start.hour() == end.hour() && start.minute() == end.minute())
        return QStringLiteral("Shift %1 has zero length: its start and end are both %2.")
            .arg(code, start.toString(QStringLiteral("HH:mm")));
    if (lateGraceMinutes < 0 || earlyGraceMinutes < 0 || breakMinutes < 0 || breakAfterMinutes < 0
        || overtimeAfterMinutes < 0 || overtimeCapMinutes < 0)
        return QStringLiteral("Shift %1: minutes cannot be negative.").arg(code);
    // The length is meaningful here because invalid and equal times were turned away above.
    if (breakMinutes >= nominalMinutes())
        return QStringLiteral("Shift %1: a break of %2 minutes is not shorter than the shift (%3 minutes).")
            .arg(code)
            .arg(breakMinutes)
            .arg(nominalMinutes());
    if (!nightStart.isValid() || !nightEnd.isValid() || nightStart == nightEnd)
        return QStringLiteral("Shift %1 needs a night window with a start and a different end.").arg(code);
    return QString();
}

int Shift::breakFor(int workedMinutes) const
{
    // With a threshold of 300, exactly 300 minutes worked costs no break and 301 costs the full
    // one.
    if (breakKind == BreakKind::ByWorkedTime && workedMinutes <= breakAfterMinutes)
        return 0;
    // The break is held to the time worked: 40 minutes against a break of 60 deducts 40, leaving
    // zero.
    return qMin(breakMinutes, qMax(0, workedMinutes));
}

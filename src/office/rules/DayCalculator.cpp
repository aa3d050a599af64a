#include "office/rules/DayCalculator.h"

#include <algorithm>

namespace {
int minuteOfDay(QTime time)
{
    return time.hour() * 60 + time.minute();
}
} // namespace

DayCalculator::DayCalculator(const QTimeZone &zone, const RoundingPolicy &rounding)
    : m_clock(zone), m_rounding(rounding)
{
}

qint64 DayCalculator::instantOf(const QDateTime &at) const
{
    // The punch's seconds are dropped: every figure is whole minutes, so the parts add up.
    int minute = minuteOfDay(at.time());
    if (m_rounding.mode == RoundingPolicy::Mode::Punches)
        minute = m_rounding.round(minute);
    return m_clock.instant(at.date(), minute);
}

DayCalculator::Pairing DayCalculator::pair(const QList<DayPunch> &punches) const
{
    Pairing pairing;
    bool open = false;
    qint64 openedAt = 0;
    for (const DayPunch &punch : punches) {
        const qint64 at = instantOf(punch.at);
        if (punch.timeIn) {
            // A second IN while one is open is the same arrival pressed twice: the first counts.
            if (!open) {
                open = true;
                openedAt = at;
            }
            continue;
        }
        if (open) {
            pairing.spans << Span{openedAt, qMax(openedAt, at)};
            open = false;
        } else if (!pairing.spans.isEmpty()) {
            pairing.spans.last().end = qMax(pairing.spans.last().end, at); // the last OUT counts
        } else {
            pairing.incomplete = true; // an OUT without its IN
        }
    }
    if (open)
        pairing.incomplete = true; // the OUT was forgotten
    return pairing;
}

qint64 DayCalculator::nightMinutes(const QList<Span> &spans, QTime nightStart, QTime nightEnd) const
{
    if (spans.isEmpty())
        return 0;
    const int from = minuteOfDay(nightStart);
    const int to = minuteOfDay(nightEnd);
    const qint64 firstDay = spans.first().begin / (24 * 60) - 2;
    const qint64 lastDay = spans.last().end / (24 * 60) + 1;
    const QDate epoch(1970, 1, 1);
    qint64 night = 0;
    // The window of each date that can touch the spans, each as long as the wall clock makes it.
    for (qint64 day = firstDay; day <= lastDay; ++day) {
        const QDate date = epoch.addDays(day);
        const qint64 windowBegin = m_clock.instant(date, from);
        const qint64 windowEnd = m_clock.instant(to > from ? date : date.addDays(1), to);
        for (const Span &span : spans)
            night += qMax<qint64>(0, qMin(span.end, windowEnd) - qMax(span.begin, windowBegin));
    }
    return night;
}

DayResult DayCalculator::compute(QDate date, const QList<DayPunch> &punches, const ScheduleBook::Lookup &schedule,
                                 const Holiday *holiday) const
{
    DayResult result;
    const Shift *shift = schedule.shift;
    result.noSchedule = !schedule.hasSchedule;
    if (shift)
        result.shiftCode = shift->code;
    if (holiday)
        result.holidayKind = holiday->kind;
    const bool expected = shift && !holiday; // a date the employee is due at work

    qint64 shiftStart = 0, shiftEnd = 0;
    if (shift) {
        shiftStart = m_clock.instant(date, minuteOfDay(shift->start));
        shiftEnd = m_clock.instant(shift->crossesMidnight() ? date.addDays(1) : date, minuteOfDay(shift->end));
    }
    if (expected) {
        const int length = int(shiftEnd - shiftStart);
        result.scheduled = length - shift->breakFor(length);
    }

    Pairing pairing = pair(punches);
    QList<Span> &spans = pairing.spans;
    if (expected) {
        // Time before the shift's start is not work time: an early IN counts from the start.
        for (Span &span : spans)
            span.begin = qMax(span.begin, qMin(shiftStart, span.end));
    }
    spans.erase(std::remove_if(spans.begin(), spans.end(), [](const Span &s) { return s.end <= s.begin; }),
                spans.end());

    qint64 atWork = 0, punchedOut = 0;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        atWork += spans.at(i).end - spans.at(i).begin;
        if (i > 0)
            punchedOut += qMax<qint64>(0, spans.at(i).begin - spans.at(i - 1).end);
    }
    // A break punched out and in again is not deducted a second time.
    if (shift && atWork > 0)
        result.breakDeducted = int(qMax<qint64>(0, shift->breakFor(int(atWork)) - punchedOut));
    result.worked = int(atWork) - result.breakDeducted;
    result.night = int(nightMinutes(spans, shift ? shift->nightStart : QTime(22, 0),
                                    shift ? shift->nightEnd : QTime(6, 0)));

    int overtime = 0;
    result.regular = result.worked;
    if (expected) {
        if (shift->overtimeKind == Shift::OvertimeKind::AfterShiftEnd) {
            // Only time after the shift's end is overtime, however early the day began.
            qint64 after = 0;
            for (const Span &span : spans)
                after += qMax<qint64>(0, span.end - qMax(span.begin, shiftEnd));
            overtime = int(after);
            result.regular = qMax(0, int(atWork - after) - result.breakDeducted);
        } else {
            overtime = qMax(0, result.worked - shift->overtimeAfterMinutes);
            result.regular = result.worked - overtime;
        }
        // Overtime beyond the cap is neither regular nor overtime: worked keeps it.
        result.overtime = shift->overtimeCapMinutes > 0 ? qMin(overtime, shift->overtimeCapMinutes) : overtime;

        if (!punches.isEmpty() && !pairing.spans.isEmpty()) {
            const qint64 firstIn = instantOf(punches.first().at);
            const qint64 late = firstIn - shiftStart;
            if (punches.first().timeIn && late > shift->lateGraceMinutes)
                result.late = int(qMin<qint64>(late, shiftEnd - shiftStart));
            const qint64 early = shiftEnd - pairing.spans.last().end;
            if (early > shift->earlyGraceMinutes)
                result.undertime = int(qMin<qint64>(early, shiftEnd - shiftStart));
        }
    }

    if (m_rounding.mode == RoundingPolicy::Mode::DayTotal && result.worked > 0) {
        // What rounding adds is regular time; what it cuts comes out of overtime first.
        const int rounded = m_rounding.round(result.worked);
        if (rounded >= result.worked) {
            result.regular += rounded - result.worked;
        } else {
            const int cut = result.worked - rounded;
            const int fromOvertime = qMin(cut, result.overtime);
            result.overtime -= fromOvertime;
            result.regular = qMax(0, result.regular - (cut - fromOvertime));
        }
        result.worked = rounded;
    }

    if (pairing.incomplete)
        result.kind = DayResult::Kind::Incomplete;
    else if (holiday)
        result.kind = DayResult::Kind::Holiday;
    else if (schedule.hasSchedule && !shift)
        result.kind = DayResult::Kind::RestDay;
    else if (punches.isEmpty())
        result.kind = DayResult::Kind::Absent;
    else
        result.kind = DayResult::Kind::WorkingDay;
    return result;
}

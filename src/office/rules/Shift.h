#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>

// A shift of a work week: when work is expected, how lateness, the break, overtime and night
// hours are counted (docs/timesheet.md, "Day results").
struct Shift
{
    enum class BreakKind { Fixed, ByWorkedTime };
    enum class OvertimeKind { AfterShiftEnd, AfterWorkedTime };

    QString code;
    QTime start;
    QTime end;                 // at or before start: the shift ends the next day
    int lateGraceMinutes = 0;  // an IN this late is not late yet
    int earlyGraceMinutes = 0; // an OUT this early is not undertime yet
    BreakKind breakKind = BreakKind::Fixed;
    int breakMinutes = 0;
    int breakAfterMinutes = 0; // ByWorkedTime: deducted only when more than this was worked
    OvertimeKind overtimeKind = OvertimeKind::AfterShiftEnd;
    int overtimeAfterMinutes = 0; // AfterWorkedTime: worked time beyond this is overtime
    int overtimeCapMinutes = 0;   // the most overtime a day counts; 0: no cap
    QTime nightStart = QTime(22, 0);
    QTime nightEnd = QTime(6, 0);

    bool crossesMidnight() const { return end <= start; }
    // The shift's length by its wall clock times (ignoring daylight-saving changes), in minutes.
    int nominalMinutes() const;
    // Why the shift cannot be kept (zero length, a break as long as the shift, a bad figure);
    // empty when it can.
    QString problem() const;
    // The break deducted after this much time at work.
    int breakFor(int workedMinutes) const;
};

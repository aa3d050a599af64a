#pragma once

#include <QString>

// What one employee's date comes to for payroll, every figure in whole minutes
// (docs/timesheet.md, "Day results").
struct DayResult
{
    enum class Kind { WorkingDay, RestDay, Holiday, Absent, Incomplete };

    Kind kind = Kind::Absent;
    bool noSchedule = false; // no work week applies: computed without scheduled time
    QString shiftCode;       // the shift of the date, empty on a rest day or without a schedule
    QString holidayKind;     // the holiday's kind, empty on other dates
    int scheduled = 0;       // the shift's time, less its break, as the wall clock runs that date
    int worked = 0;          // time at work counted (from the shift's start on), less the break
    int regular = 0;         // of worked, the time that is not overtime
    int late = 0;
    int undertime = 0;
    int overtime = 0;
    int night = 0;           // time at work inside the night window, break not deducted
    int breakDeducted = 0;

    static QString kindText(Kind kind);
};

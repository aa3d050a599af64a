#pragma once

#include "database/AdminRecords.h"

#include <QHash>
#include <QList>

// One day of one employee: the first TIME IN and the last TIME OUT that belong
// to it and the time between, or a date of the period without any punch
// (docs/timesheet.md).
struct TimeSheetDay
{
    enum class Flag { None, NoOut, NoIn, Absent };

    QDate date;          // the day of the first IN (of the OUT for a day without IN)
    QDateTime firstIn;   // invalid when the day has no IN
    QDateTime lastOut;   // invalid when the day has no OUT
    // Whole minutes from firstIn to lastOut, seconds dropped; 0 for a flagged day. Durations are
    // carried in minutes so that the shown days add up to the shown total exactly.
    int minutes = 0;
    Flag flag = Flag::None;
    // The corrections that gave this day a punch ("correction 7: forgot to punch out"), in the
    // order their punches came; empty for a day of the kiosk's punches only.
    QStringList corrections;
};

struct TimeSheetEmployee
{
    QString empNum;
    QString lastName;
    QString firstName;
    QString departmentCode;
    QList<TimeSheetDay> days; // every date of the period, by date (two on a date with a NO IN day)
    qint64 totalMinutes = 0;  // the sum of the days' minutes
    int flaggedDays = 0;      // NO OUT and NO IN days
    int absentDays = 0;       // dates without a day

    int workedDays() const { return int(days.size()) - flaggedDays - absentDays; }
};

// Builds the time sheet of a period from punches given in time order (as
// PayrollAdministration::forEachPunchTime gives them for widenedFilter()).
class TimeSheetBuilder
{
public:
    // An OUT further than this from the day's first IN belongs to no open day.
    static constexpr qint64 kLongestShiftSeconds = 16 * 3600;

    TimeSheetBuilder(QDate from, QDate to);

    // The punches to feed: the period with a day on either side, so that a night shift
    // crossing the period's edges is paired (and then kept or left out by its IN's day).
    static PunchFilter widenedFilter(const PunchFilter &period);

    // Takes an employee of the masters whom the filter selects: on the sheet even without a punch.
    void addEmployee(const EmployeeRecord &employee);
    // Takes the next punch; punches of one employee must come in time order.
    void add(const PunchTime &punch);
    // The employees added and those with a day in the period, by number; each with every date of
    // the period, those without a day flagged absent.
    QList<TimeSheetEmployee> finish();

    static QString flagText(TimeSheetDay::Flag flag);

private:
    struct Open
    {
        bool active = false;
        TimeSheetDay day;
    };
    struct State
    {
        TimeSheetEmployee employee;
        Open open;
        bool listed = false; // added from the masters
    };
    State &stateOf(const QString &empNum);
    void close(State &state);
    void keep(State &state, const TimeSheetDay &day);
    void markAbsences(TimeSheetEmployee &employee) const;

    QDate m_from;
    QDate m_to;
    QHash<QString, State> m_states;
};

#pragma once

#include "database/AdminRecords.h"

#include <QHash>
#include <QList>

// One day of work of one employee: the first TIME IN and the last TIME OUT
// that belong to it, and the time between (docs/timesheet.md).
struct TimeSheetDay
{
    enum class Flag { None, NoOut, NoIn };

    QDate date;          // the day of the first IN (of the OUT for a day without IN)
    QDateTime firstIn;   // invalid when the day has no IN
    QDateTime lastOut;   // invalid when the day has no OUT
    qint64 seconds = 0;  // lastOut - firstIn; 0 for a flagged day
    Flag flag = Flag::None;
};

struct TimeSheetEmployee
{
    QString empNum;
    QString lastName;
    QString firstName;
    QString departmentCode;
    QList<TimeSheetDay> days;
    qint64 totalSeconds = 0;
    int flaggedDays = 0;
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

    // Takes the next punch; punches of one employee must come in time order.
    void add(const PunchTime &punch);
    // The employees with at least one day in the period, by number, their days by date.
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
    };
    void close(State &state);
    void keep(State &state, const TimeSheetDay &day);

    QDate m_from;
    QDate m_to;
    QHash<QString, State> m_states;
};

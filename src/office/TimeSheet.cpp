#include "office/TimeSheet.h"

#include <algorithm>

TimeSheetBuilder::TimeSheetBuilder(QDate from, QDate to) : m_from(from), m_to(to)
{
}

PunchFilter TimeSheetBuilder::widenedFilter(const PunchFilter &period)
{
    PunchFilter widened = period;
    widened.from = period.from.addDays(-1);
    widened.to = period.to.addDays(1);
    return widened;
}

void TimeSheetBuilder::keep(State &state, const TimeSheetDay &day)
{
    if (day.date < m_from || day.date > m_to)
        return;
    TimeSheetEmployee &e = state.employee;
    e.days << day;
    e.totalSeconds += day.seconds;
    if (day.flag != TimeSheetDay::Flag::None)
        ++e.flaggedDays;
}

void TimeSheetBuilder::close(State &state)
{
    if (!state.open.active)
        return;
    TimeSheetDay &day = state.open.day;
    if (day.lastOut.isValid()) {
        day.seconds = day.firstIn.secsTo(day.lastOut);
        day.flag = TimeSheetDay::Flag::None;
    } else {
        day.seconds = 0;
        day.flag = TimeSheetDay::Flag::NoOut;
    }
    keep(state, day);
    state.open.active = false;
}

void TimeSheetBuilder::add(const PunchTime &punch)
{
    State &state = m_states[punch.empNum];
    if (state.employee.empNum.isEmpty()) {
        state.employee.empNum = punch.empNum;
        state.employee.lastName = punch.lastName;
        state.employee.firstName = punch.firstName;
        state.employee.departmentCode = punch.departmentCode;
    }
    const QDateTime &t = punch.transDate;
    if (punch.timeIn) {
        // A second IN on the day of the open day changes nothing: the first IN counts.
        if (state.open.active && state.open.day.date == t.date())
            return;
        close(state);
        state.open.active = true;
        state.open.day = TimeSheetDay{t.date(), t, {}, 0, TimeSheetDay::Flag::None};
        return;
    }
    if (state.open.active && state.open.day.firstIn.secsTo(t) <= kLongestShiftSeconds) {
        state.open.day.lastOut = t; // the last OUT counts
        return;
    }
    close(state);
    // An OUT that pairs with no IN: a flagged day of its own; further such OUTs that day move its OUT.
    QList<TimeSheetDay> &days = state.employee.days;
    if (!days.isEmpty() && days.last().flag == TimeSheetDay::Flag::NoIn && days.last().date == t.date()) {
        days.last().lastOut = t;
        return;
    }
    keep(state, TimeSheetDay{t.date(), {}, t, 0, TimeSheetDay::Flag::NoIn});
}

QList<TimeSheetEmployee> TimeSheetBuilder::finish()
{
    QList<TimeSheetEmployee> employees;
    employees.reserve(m_states.size());
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        close(it.value());
        if (!it.value().employee.days.isEmpty())
            employees << std::move(it.value().employee);
    }
    m_states.clear();
    std::sort(employees.begin(), employees.end(), [](const TimeSheetEmployee &a, const TimeSheetEmployee &b) {
        return a.empNum.size() != b.empNum.size() ? a.empNum.size() < b.empNum.size() : a.empNum < b.empNum;
    });
    for (TimeSheetEmployee &e : employees)
        std::stable_sort(e.days.begin(), e.days.end(),
                         [](const TimeSheetDay &a, const TimeSheetDay &b) { return a.date < b.date; });
    return employees;
}

QString TimeSheetBuilder::flagText(TimeSheetDay::Flag flag)
{
    switch (flag) {
    case TimeSheetDay::Flag::NoOut:
        return QStringLiteral("NO OUT");
    case TimeSheetDay::Flag::NoIn:
        return QStringLiteral("NO IN");
    case TimeSheetDay::Flag::None:
        break;
    }
    return QString();
}

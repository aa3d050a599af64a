/*
 * Pairs a time-ordered stream of punches into days, holding at most one open day per employee. An
 * OUT only moves the end of the open day. The day is closed by an IN on another date, by an OUT
 * too far from its first IN, or by finish(). Pairing also sees punches outside the period, because
 * dates are checked only when a day is kept. finish() closes what is still open, sorts, fills the
 * gaps with absences and empties the builder.
 */
#include "office/TimeSheet.h"

#include <algorithm>

TimeSheetBuilder::TimeSheetBuilder(QDate from, QDate to) : m_from(from), m_to(to)
{
}

// For a period of 1 to 15 March this reads up to 16 March, so an IN at 22:00 on the 15th still
// finds its OUT at 06:00 on the 16th.
PunchFilter TimeSheetBuilder::widenedFilter(const PunchFilter &period)
{
    PunchFilter widened = period;
    widened.from = period.from.addDays(-1);
    widened.to = period.to.addDays(1);
    return widened;
}

// The one gate for the period: a day outside it adds neither a row nor minutes nor a flag. A shift
// begun the evening before m_from is dropped whole, since it is dated by its IN.
void TimeSheetBuilder::keep(State &state, const TimeSheetDay &day)
{
    if (day.date < m_from || day.date > m_to)
        return;
    TimeSheetEmployee &e = state.employee;
    e.days << day;
    e.totalMinutes += day.minutes;
    if (day.flag != TimeSheetDay::Flag::None)
        ++e.flaggedDays;
}

// Does nothing when no day is open, so callers need not check first.
void TimeSheetBuilder::close(State &state)
{
    if (!state.open.active)
        return;
    TimeSheetDay &day = state.open.day;
    if (day.lastOut.isValid()) {
        // Integer division drops the seconds: 08:00:30 to 17:00:00 is 32370 seconds and gives 539
        // minutes.
        day.minutes = int(day.firstIn.secsTo(day.lastOut) / 60);
        day.flag = TimeSheetDay::Flag::None;
    } else {
        day.minutes = 0;
        day.flag = TimeSheetDay::Flag::NoOut;
    }
    keep(state, day);
    state.open.active = false;
}

// Creates an empty state on first use. The reference points into the hash, so it must not be held
// across a call that may insert another employee.
TimeSheetBuilder::State &TimeSheetBuilder::stateOf(const QString &empNum)
{
    // SQL compares numbers without their trailing blanks: so do the sheet's rows.
    if (!empNum.endsWith(QLatin1Char(' ')))
        return m_states[empNum];
    QString key = empNum;
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return m_states[key];
}

void TimeSheetBuilder::addEmployee(const EmployeeRecord &employee)
{
    State &state = stateOf(employee.empNum);
    state.listed = true;
    state.employee.empNum = employee.empNum;
    state.employee.lastName = employee.lastName;
    state.employee.firstName = employee.firstName;
    state.employee.departmentCode = employee.departmentCode;
}

void TimeSheetBuilder::add(const PunchTime &punch)
{
    State &state = stateOf(punch.empNum);
    // Only an employee not yet known takes the details from a punch; those set by addEmployee()
    // stay.
    if (state.employee.empNum.isEmpty()) {
        state.employee.empNum = punch.empNum;
        state.employee.lastName = punch.lastName;
        state.employee.firstName = punch.firstName;
        state.employee.departmentCode = punch.departmentCode;
    }
    const QDateTime &t = punch.transDate;
    const QString correction = punch.correctionId == 0 ? QString()
                                                       : QStringLiteral("correction %1: %2")
                                                             .arg(punch.correctionId)
                                                             .arg(punch.correctionReason.trimmed());
    if (punch.timeIn) {
        // A second IN on the day of the open day changes nothing: the first IN counts.
        if (state.open.active && state.open.day.date == t.date())
            return;
        // The previous day ends here even if it never got an OUT; it is then kept as NO OUT with 0
        // minutes.
        close(state);
        state.open.active = true;
        state.open.day = TimeSheetDay{t.date(), t, {}, 0, TimeSheetDay::Flag::None, {}};
        if (!correction.isEmpty())
            state.open.day.corrections << correction;
        return;
    }
    // Measured from the first IN, limit included: an IN at 08:00 pairs with an OUT at midnight,
    // but not with one at 00:30.
    if (state.open.active && state.open.day.firstIn.secsTo(t) <= kLongestShiftSeconds) {
        // The day stays open, so punches at 08:00, 12:00, 13:00 and 17:00 make one day of 540
        // minutes, the midday gap included.
        state.open.day.lastOut = t; // the last OUT counts
        if (!correction.isEmpty())
            state.open.day.corrections << correction;
        return;
    }
    // Must come before the look at the last kept day, because closing may append one.
    close(state);
    // An OUT that pairs with no IN: a flagged day of its own; further such OUTs that day move its OUT.
    QList<TimeSheetDay> &days = state.employee.days;
    if (!days.isEmpty() && days.last().flag == TimeSheetDay::Flag::NoIn && days.last().date == t.date()) {
        days.last().lastOut = t;
        if (!correction.isEmpty())
            days.last().corrections << correction;
        return;
    }
    keep(state, TimeSheetDay{t.date(), {}, t, 0, TimeSheetDay::Flag::NoIn,
                             correction.isEmpty() ? QStringList() : QStringList{correction}});
}

QList<TimeSheetEmployee> TimeSheetBuilder::finish()
{
    QList<TimeSheetEmployee> employees;
    employees.reserve(m_states.size());
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        // Has to precede the test for days: the open day may be the only one this employee has.
        close(it.value());
        // Someone outside the masters is on the sheet only with a day in the period.
        if (it.value().listed || !it.value().employee.days.isEmpty())
            employees << std::move(it.value().employee);
    }
    m_states.clear();
    // Comparing lengths first puts "9" before "10" without converting the numbers.
    std::sort(employees.begin(), employees.end(), [](const TimeSheetEmployee &a, const TimeSheetEmployee &b) {
        return a.empNum.size() != b.empNum.size() ? a.empNum.size() < b.empNum.size() : a.empNum < b.empNum;
    });
    for (TimeSheetEmployee &e : employees) {
        // markAbsences() walks the days and the dates side by side and relies on this order.
        std::stable_sort(e.days.begin(), e.days.end(),
                         [](const TimeSheetDay &a, const TimeSheetDay &b) { return a.date < b.date; });
        markAbsences(e);
    }
    return employees;
}

void TimeSheetBuilder::markAbsences(TimeSheetEmployee &employee) const
{
    // Until schedules say which dates are work days, every date without a day is an absence.
    // Someone who came on every date, once a date, keeps the list as it is.
    const qint64 dates = m_from.daysTo(m_to) + 1;
    // The count alone proves nothing: over three dates, two days on the first and one on the third
    // also make three.
    if (employee.days.size() == dates) {
        bool everyDate = true;
        for (qsizetype i = 0; i < employee.days.size() && everyDate; ++i)
            everyDate = employee.days.at(i).date == m_from.addDays(i);
        if (everyDate)
            return;
    }
    QList<TimeSheetDay> all;
    all.reserve(qMax(qsizetype(dates), employee.days.size()));
    // Moves forward only, across all dates. With days on the 1st and 3rd of a three-date period,
    // the 2nd finds no match and gets an ABSENT row.
    qsizetype next = 0;
    for (QDate date = m_from; date <= m_to; date = date.addDays(1)) {
        bool present = false;
        for (; next < employee.days.size() && employee.days.at(next).date == date; ++next) {
            all << employee.days.at(next);
            present = true;
        }
        if (!present) {
            all << TimeSheetDay{date, {}, {}, 0, TimeSheetDay::Flag::Absent, {}};
            ++employee.absentDays;
        }
    }
    employee.days = std::move(all);
}

QString TimeSheetBuilder::flagText(TimeSheetDay::Flag flag)
{
    switch (flag) {
    case TimeSheetDay::Flag::NoOut:
        return QStringLiteral("NO OUT");
    case TimeSheetDay::Flag::NoIn:
        return QStringLiteral("NO IN");
    case TimeSheetDay::Flag::Absent:
        return QStringLiteral("ABSENT");
    case TimeSheetDay::Flag::None:
        break;
    }
    return QString();
}

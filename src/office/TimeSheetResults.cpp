/*
 * Gathers the rules that decide a day's result and then applies them to a finished time sheet.
 * load() does all the database reading and returns a self-contained DayRules; apply() takes that
 * value and needs no database. For each day, apply() looks up the schedule and the holiday, lets
 * the calculator compute the result, and adds it to the employee's totals.
 */
#include "office/TimeSheetResults.h"

#include "office/rules/DayCalculator.h"

namespace TimeSheetResults {

DbResult<DayRules> load(PayrollAdministration &admin, QDate from, QDate to, const QString &siteCode,
                        const QTimeZone &zone)
{
    using Result = DbResult<DayRules>;
    // Filled step by step; the first read that fails ends the load, so a partly filled set of
    // rules is never returned.
    DayRules rules;
    rules.siteCode = siteCode;
    rules.zone = zone;
    const auto shifts = admin.listShifts();
    if (!shifts.ok())
        return Result::failure(shifts.status.description());
    for (const Shift &shift : shifts.value)
        rules.schedules.addShift(shift);
    const auto weeks = admin.listDepartmentWeeks();
    if (!weeks.ok())
        return Result::failure(weeks.status.description());
    for (auto it = weeks.value.cbegin(); it != weeks.value.cend(); ++it)
        rules.schedules.setDepartmentWeek(it.key(), it.value());
    const auto assignments = admin.listAssignments(QString());
    if (!assignments.ok())
        return Result::failure(assignments.status.description());
    for (const ScheduleAssignmentRecord &record : assignments.value) {
        // Keeps an assignment that overlaps the period, both ends included: for 1 to 15 March, one
        // ending on 1 March stays and one starting on 16 March is left out.
        if (record.assignment.to >= from && record.assignment.from <= to)
            rules.schedules.addAssignment(record.assignment);
    }
    const auto holidays = admin.listHolidays(from, to);
    if (!holidays.ok())
        return Result::failure(holidays.status.description());
    for (const HolidayRecord &record : holidays.value)
        rules.holidays.add(record.holiday);
    const auto rounding = admin.roundingPolicy();
    if (!rounding.ok())
        return Result::failure(rounding.status.description());
    rules.rounding = rounding.value;
    return {rules, DbStatus::success()};
}

namespace {

// Adds figures that are already whole, rounded minutes, so the totals equal the sum of the days.
void addUp(DayTotals &totals, const DayResult &r)
{
    totals.scheduled += r.scheduled;
    totals.worked += r.worked;
    totals.regular += r.regular;
    totals.late += r.late;
    totals.undertime += r.undertime;
    totals.overtime += r.overtime;
    totals.night += r.night;
    totals.breakDeducted += r.breakDeducted;
    // Sticky: a single day without a schedule marks the whole period.
    totals.noSchedule = totals.noSchedule || r.noSchedule;
    // The calculator tests for incomplete punches first, so a holiday with a forgotten OUT counts
    // as incomplete, not as a holiday.
    switch (r.kind) {
    case DayResult::Kind::WorkingDay:
        ++totals.workingDays;
        break;
    case DayResult::Kind::RestDay:
        ++totals.restDays;
        break;
    case DayResult::Kind::Holiday:
        ++totals.holidays;
        break;
    case DayResult::Kind::Absent:
        ++totals.absentDays;
        break;
    case DayResult::Kind::Incomplete:
        ++totals.incompleteDays;
        break;
    }
}

} // namespace

void apply(QList<TimeSheetEmployee> &sheet, const DayRules &rules)
{
    const DayCalculator calculator(rules.zone, rules.rounding);
    for (TimeSheetEmployee &employee : sheet) {
        // Starts from zero and replaces the old totals at the end, so applying the rules again
        // does not double them.
        DayTotals totals;
        const QString empNum = employee.empNum.trimmed();
        for (TimeSheetDay &day : employee.days) {
            // The calculator takes a null holiday as an ordinary date.
            day.result = calculator.compute(day.date, day.punches,
                                            rules.schedules.on(empNum, employee.departmentCode.trimmed(), day.date),
                                            rules.holidays.on(day.date, rules.siteCode));
            addUp(totals, day.result);
        }
        employee.totals = totals;
    }
}

} // namespace TimeSheetResults

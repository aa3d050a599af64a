#pragma once

#include "database/PayrollAdministration.h"
#include "office/DayRules.h"
#include "office/TimeSheet.h"

// The day results of a time sheet: the rules read once through the administration interface,
// then each employee's dates computed and added up (docs/timesheet.md, "Day results").
namespace TimeSheetResults {

// The shifts, work weeks, assignments, holidays of the period and the rounding policy; fails with
// the database's text.
DbResult<DayRules> load(PayrollAdministration &admin, QDate from, QDate to, const QString &siteCode,
                        const QTimeZone &zone);
// Fills every day's result and every employee's totals.
void apply(QList<TimeSheetEmployee> &sheet, const DayRules &rules);

} // namespace TimeSheetResults

#pragma once

#include "database/PayrollAdministration.h"
#include "office/TimeSheet.h"

#include <QTimeZone>

#include <QHash>
#include <QIODevice>
#include <functional>

// What the EDP office hands to payroll: the raw punches and the time sheet as
// CSV (UTF-8, a header row), the time sheet as PDF, each written through an
// ExportFile so that a failed or cancelled export leaves no file.
namespace OfficeExport {

// Told how many rows are done; returns false to cancel (the export then fails with "Cancelled.").
using Progress = std::function<bool(qint64 done)>;

// The title of a printed time sheet.
struct SheetTitle
{
    QString company;
    QDate from;
    QDate to;
};

// Header row of the punches CSV and of the time sheet CSV.
QStringList punchColumns();
QStringList timeSheetColumns();

// The filter's punches, newest first, as CSV; fails with the database's text or when cancelled.
DbStatus writePunchesCsv(PayrollAdministration &admin, const PunchFilter &filter, QIODevice &out,
                         const Progress &progress = {});
// The longest period of a time sheet: every selected employee gets a row for each of its dates.
constexpr qint64 kLongestTimeSheetDays = 366;

// The time sheet of the filter's period and people: every employee of the masters the filter
// selects, and anyone else with a punch in the period. Fails on a bad period (its dates as given),
// an employee number that is neither in the masters nor on a punch of the period, or like
// writePunchesCsv.
// Each day carries its result (schedules, calendar and rounding as the database keeps them, in
// zone; siteCode picks the site's own holidays).
DbResult<QList<TimeSheetEmployee>> timeSheet(PayrollAdministration &admin, const PunchFilter &filter,
                                             const Progress &progress = {}, const QString &siteCode = QString(),
                                             const QTimeZone &zone = QTimeZone::systemTimeZone());
// How a CSV is written for the spreadsheet that reads it: its separator, and a UTF-8
// byte-order mark first for programs that need one to read UTF-8.
struct CsvOptions
{
    QChar separator = QLatin1Char(',');
    bool byteOrderMark = false;
};
// One row per day (its minutes and hours, its result) and one "TOTAL" row per employee (the sums);
// fails on a write error.
DbStatus writeTimeSheetCsv(const QList<TimeSheetEmployee> &sheet, QIODevice &out, const CsvOptions &options = {});
// One row per employee: the period's totals of each figure and the count of each kind of day, for
// payroll imports; fails on a write error.
QStringList summaryColumns();
DbStatus writeSummaryCsv(const QList<TimeSheetEmployee> &sheet, QDate from, QDate to, QIODevice &out,
                         const CsvOptions &options = {});
// One page per employee (more when the days do not fit) with a signature line; fails on a write error
// or when cancelled.
// departmentNames (by code): a department is shown by its name.
DbStatus writeTimeSheetPdf(const QList<TimeSheetEmployee> &sheet, const SheetTitle &title, QIODevice &out,
                           const Progress &progress = {}, const QHash<QString, QString> &departmentNames = {});
// Runs write on a new file at path, moved into place only when write succeeds.
DbStatus toFile(const QString &path, const std::function<DbStatus(QIODevice &)> &write);

// "8:30": whole minutes as hours and minutes, so that shown days add up to their shown total.
QString hoursText(qint64 minutes);
// What a total row notes besides the hours: "1 flagged, 9 absent", or nothing.
QString totalNote(const TimeSheetEmployee &employee);

} // namespace OfficeExport

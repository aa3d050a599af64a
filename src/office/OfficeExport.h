#pragma once

#include "database/PayrollAdministration.h"
#include "office/TimeSheet.h"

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
// The time sheet of the filter's period and people; fails like writePunchesCsv.
DbResult<QList<TimeSheetEmployee>> timeSheet(PayrollAdministration &admin, const PunchFilter &filter,
                                             const Progress &progress = {});
// One row per day and one "TOTAL" row per employee; fails on a write error.
DbStatus writeTimeSheetCsv(const QList<TimeSheetEmployee> &sheet, QIODevice &out);
// One page per employee (more when the days do not fit) with a signature line; fails on a write error
// or when cancelled.
DbStatus writeTimeSheetPdf(const QList<TimeSheetEmployee> &sheet, const SheetTitle &title, QIODevice &out,
                           const Progress &progress = {});
// Runs write on a new file at path, moved into place only when write succeeds.
DbStatus toFile(const QString &path, const std::function<DbStatus(QIODevice &)> &write);

// "8.50": hours with two decimals.
QString hoursText(qint64 seconds);

} // namespace OfficeExport

/*
 * Produces the office's CSV exports of punches and time sheets. Punches are read page by page and
 * written as they come, so memory holds one page at a time; a time sheet is built whole in
 * timeSheet and then passed to writeTimeSheetCsv. Both writers collect records in a string that
 * flush encodes and empties. toFile wraps a writer in a file that appears only when complete. The
 * first failing step ends an export and its reason is returned.
 */
#include "office/OfficeExport.h"

#include "office/CsvCell.h"
#include "office/ExportFile.h"

namespace OfficeExport {

namespace {

const QString kCancelled = QStringLiteral("Cancelled.");

// Writes value with leading zeros, 7 in width 2 as 07. Width may be at most 8, the size of the
// array, and value must not be negative; digits beyond the width are dropped.
void appendDigits(QString &out, int value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = char('0' + value % 10);
    out += QLatin1StringView(digits, width);
}

// "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" with a time; nothing for an invalid one. Written by
// hand: an export of everyone's month writes hundreds of thousands of them.
QString dateText(QDate date)
{
    // Four digits hold the years 1 to 9999; other dates go to Qt.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return date.toString(Qt::ISODate);
    QString text;
    text.reserve(10);
    appendDigits(text, date.year(), 4);
    text += QLatin1Char('-');
    appendDigits(text, date.month(), 2);
    text += QLatin1Char('-');
    appendDigits(text, date.day(), 2);
    return text;
}

QString timeText(const QDateTime &t)
{
    if (!t.isValid())
        return QString();
    QString text = dateText(t.date());
    const QTime time = t.time();
    text += QLatin1Char(' ');
    appendDigits(text, time.hour(), 2);
    text += QLatin1Char(':');
    appendDigits(text, time.minute(), 2);
    text += QLatin1Char(':');
    appendDigits(text, time.second(), 2);
    return text;
}

// The buffer is emptied even if the write fails. A short write and the -1 of an error both differ
// from the size and count as failures.
DbStatus flush(QIODevice &out, QString &buffer)
{
    const QByteArray bytes = buffer.toUtf8();
    buffer.clear();
    if (out.write(bytes) != bytes.size())
        return DbStatus::failure(QStringLiteral("Cannot write the export: %1").arg(out.errorString()));
    return DbStatus::success();
}

QString punchName(const QString &transType)
{
    if (transType == QLatin1String("1"))
        return QStringLiteral("TIME IN");
    if (transType == QLatin1String("3"))
        return QStringLiteral("TIME OUT");
    return transType;
}

} // namespace

// The order must match the ten cells that writePunchesCsv appends for a punch.
QStringList punchColumns()
{
    return {QStringLiteral("empnum"),   QStringLiteral("Lastname"),  QStringLiteral("Firstname"),
            QStringLiteral("DepartmentCode"), QStringLiteral("TransDate"), QStringLiteral("TransType"),
            QStringLiteral("Punch"),    QStringLiteral("ControlCode"), QStringLiteral("Terminal"),
            QStringLiteral("EntryDate")};
}

// Both kinds of record in writeTimeSheetCsv, a day and a total, fill these eleven columns in this
// order.
QStringList timeSheetColumns()
{
    return {QStringLiteral("empnum"),  QStringLiteral("Lastname"), QStringLiteral("Firstname"),
            QStringLiteral("DepartmentCode"), QStringLiteral("Date"), QStringLiteral("FirstIn"),
            QStringLiteral("LastOut"), QStringLiteral("Minutes"),  QStringLiteral("Hours"),
            QStringLiteral("Flag"), QStringLiteral("Corrected")};
}

// Hours are not wrapped at a day: 125 minutes give 2:05 and 6000 give 100:00.
QString hoursText(qint64 minutes)
{
    QString text = QString::number(minutes / 60);
    text += QLatin1Char(':');
    appendDigits(text, int(minutes % 60), 2);
    return text;
}

QString totalNote(const TimeSheetEmployee &employee)
{
    QStringList notes;
    if (employee.flaggedDays > 0)
        notes << QStringLiteral("%1 flagged").arg(employee.flaggedDays);
    if (employee.absentDays > 0)
        notes << QStringLiteral("%1 absent").arg(employee.absentDays);
    return notes.join(QStringLiteral(", "));
}

DbStatus writePunchesCsv(PayrollAdministration &admin, const PunchFilter &filter, QIODevice &out,
                         const Progress &progress)
{
    // The header waits in the buffer and leaves with the first page, so an export without punches
    // still has it.
    QString buffer = csvRecord(punchColumns());
    qint64 done = 0;
    PunchPageCursor cursor;
    for (;;) {
        const auto page = admin.punchPage(filter, cursor, 5000);
        if (!page.ok())
            return page.status;
        // The temporary strings from timeText and punchName live until the call ends, which is
        // long enough for the views passed.
        for (const PunchRecord &p : page.value.rows)
            appendCsvRecord(buffer, {p.empNum, p.lastName, p.firstName, p.departmentCode, timeText(p.transDate),
                                     p.transType, punchName(p.transType), p.controlCode, p.terminal,
                                     timeText(p.entryDate)});
        done += page.value.rows.size();
        const DbStatus written = flush(out, buffer);
        if (!written.ok())
            return written;
        // Asked after the page has been written, so done counts records already handed to out.
        if (progress && !progress(done))
            return DbStatus::failure(kCancelled);
        if (!page.value.hasMore)
            return DbStatus::success();
        cursor = page.value.next;
    }
}

DbResult<QList<TimeSheetEmployee>> timeSheet(PayrollAdministration &admin, const PunchFilter &filter,
                                             const Progress &progress)
{
    using Result = DbResult<QList<TimeSheetEmployee>>;
    // Checked here, as given: the punches are read for a wider period (a day on either side).
    if (!filter.from.isValid() || !filter.to.isValid())
        return Result::failure(QStringLiteral("The period needs a first and a last day."));
    if (filter.to < filter.from)
        return Result::failure(QStringLiteral("The period ends (%1) before it starts (%2).")
                                   .arg(dateText(filter.to), dateText(filter.from)));
    // Both ends count: the 1st and the 31st are 30 days apart, and the period covers 31.
    const qint64 days = filter.from.daysTo(filter.to) + 1;
    if (days > kLongestTimeSheetDays)
        return Result::failure(QStringLiteral("A time sheet covers at most %1 days; this period has %2.")
                                   .arg(kLongestTimeSheetDays).arg(days));

    TimeSheetBuilder builder(filter.from, filter.to);
    const auto employees = admin.selectedEmployees(filter);
    if (!employees.ok())
        return Result::failure(employees.status.description());
    for (const EmployeeRecord &e : employees.value)
        builder.addEmployee(e);
    qint64 done = 0;
    const DbStatus status = admin.forEachPunchTime(TimeSheetBuilder::widenedFilter(filter), [&](const PunchTime &p) {
        builder.add(p);
        // Progress is asked at every 10,000th punch only; the lambda returns false just when it
        // refuses.
        return !(++done % 10000 == 0 && progress && !progress(done));
    });
    if (!status.ok())
        return Result::failure(status.description());
    QList<TimeSheetEmployee> sheet = builder.finish();
    const QString empNum = filter.empNum.trimmed();
    // An empty sheet is an error only when one employee was asked for; a blank number counts as
    // none.
    if (!empNum.isEmpty() && sheet.isEmpty())
        return Result::failure(
            QStringLiteral("Employee %1 is not in the masters and has no punch in this period.").arg(empNum));
    return {std::move(sheet), DbStatus::success()};
}

DbStatus writeTimeSheetCsv(const QList<TimeSheetEmployee> &sheet, QIODevice &out)
{
    QString buffer = csvRecord(timeSheetColumns());
    for (const TimeSheetEmployee &e : sheet) {
        for (const TimeSheetDay &day : e.days)
            appendCsvRecord(buffer, {e.empNum, e.lastName, e.firstName, e.departmentCode, dateText(day.date),
                                     timeText(day.firstIn), timeText(day.lastOut), QString::number(day.minutes),
                                     hoursText(day.minutes), TimeSheetBuilder::flagText(day.flag),
                                     day.corrections.join(QLatin1String("; "))});
        // The word TOTAL stands in the Date column, and the note takes the place of the day's
        // flag.
        appendCsvRecord(buffer, {e.empNum, e.lastName, e.firstName, e.departmentCode, u"TOTAL", QStringView(),
                                 QStringView(), QString::number(e.totalMinutes), hoursText(e.totalMinutes),
                                 totalNote(e), QStringView()});
        // Checked after each employee's total, so a large sheet goes out in portions of a little
        // over 1,048,576 characters.
        if (buffer.size() > 1 << 20) {
            const DbStatus written = flush(out, buffer);
            if (!written.ok())
                return written;
        }
    }
    // Writes what remains, which for an empty sheet is the header alone.
    return flush(out, buffer);
}

// Follows the same steps as AuditedExport::toFile without the lock and the audit entry. The write
// function must not keep the device, which is gone when this returns.
DbStatus toFile(const QString &path, const std::function<DbStatus(QIODevice &)> &write)
{
    ExportFile file(path);
    const DbStatus opened = file.open();
    if (!opened.ok())
        return opened;
    const DbStatus written = write(*file.device());
    if (!written.ok()) {
        file.cancel();
        return written;
    }
    return file.commit();
}

} // namespace OfficeExport

#include "office/OfficeExport.h"

#include "office/CorrectionMarks.h"
#include "office/CsvCell.h"
#include "office/ExportFile.h"
#include "office/TimeSheetResults.h"

namespace OfficeExport {

namespace {

const QString kCancelled = QStringLiteral("Cancelled.");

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

QStringList punchColumns()
{
    return {QStringLiteral("empnum"),   QStringLiteral("Lastname"),  QStringLiteral("Firstname"),
            QStringLiteral("DepartmentCode"), QStringLiteral("TransDate"), QStringLiteral("TransType"),
            QStringLiteral("Punch"),    QStringLiteral("ControlCode"), QStringLiteral("Terminal"),
            QStringLiteral("EntryDate"), QStringLiteral("Corrected")};
}

QStringList timeSheetColumns()
{
    return {QStringLiteral("empnum"),  QStringLiteral("Lastname"), QStringLiteral("Firstname"),
            QStringLiteral("DepartmentCode"), QStringLiteral("Date"), QStringLiteral("FirstIn"),
            QStringLiteral("LastOut"), QStringLiteral("Minutes"),  QStringLiteral("Hours"),
            QStringLiteral("Flag"), QStringLiteral("Kind"), QStringLiteral("Shift"), QStringLiteral("Holiday"),
            QStringLiteral("Scheduled"), QStringLiteral("Worked"), QStringLiteral("Regular"), QStringLiteral("Late"),
            QStringLiteral("Undertime"), QStringLiteral("Overtime"), QStringLiteral("Night"), QStringLiteral("Break"),
            QStringLiteral("Schedule"), QStringLiteral("Corrected")};
}

QStringList summaryColumns()
{
    return {QStringLiteral("empnum"), QStringLiteral("Lastname"), QStringLiteral("Firstname"),
            QStringLiteral("DepartmentCode"), QStringLiteral("From"), QStringLiteral("To"),
            QStringLiteral("WorkingDays"), QStringLiteral("RestDays"), QStringLiteral("Holidays"),
            QStringLiteral("AbsentDays"), QStringLiteral("IncompleteDays"), QStringLiteral("Scheduled"),
            QStringLiteral("Worked"), QStringLiteral("Regular"), QStringLiteral("Late"), QStringLiteral("Undertime"),
            QStringLiteral("Overtime"), QStringLiteral("Night"), QStringLiteral("Break"), QStringLiteral("Schedule")};
}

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
    // With the corrections in effect: voided punches left out, added ones among the kiosk's by time.
    const auto marks = CorrectionMarks::load(admin, filter);
    if (!marks.ok())
        return marks.status;
    QString buffer = csvRecord(punchColumns());
    qsizetype nextAdded = 0;
    auto appendPunch = [&buffer](const PunchRecord &p, const QString &mark) {
        appendCsvRecord(buffer, {p.empNum, p.lastName, p.firstName, p.departmentCode, timeText(p.transDate),
                                 p.transType, punchName(p.transType), p.controlCode, p.terminal,
                                 timeText(p.entryDate), mark});
    };
    auto appendAddedAfter = [&](const QDateTime &t) {
        for (; nextAdded < marks.value.added().size() && (!t.isValid() || marks.value.added().at(nextAdded).punch.transDate > t);
             ++nextAdded)
            appendPunch(marks.value.added().at(nextAdded).punch, marks.value.added().at(nextAdded).mark);
    };
    qint64 done = 0;
    PunchPageCursor cursor;
    for (;;) {
        const auto page = admin.punchPage(filter, cursor, 5000);
        if (!page.ok())
            return page.status;
        for (const PunchRecord &p : page.value.rows) {
            appendAddedAfter(p.transDate);
            if (!marks.value.voided(p.id))
                appendPunch(p, QString());
        }
        if (!page.value.hasMore)
            appendAddedAfter({});
        done += page.value.rows.size();
        const DbStatus written = flush(out, buffer);
        if (!written.ok())
            return written;
        if (progress && !progress(done))
            return DbStatus::failure(kCancelled);
        if (!page.value.hasMore)
            return DbStatus::success();
        cursor = page.value.next;
    }
}

DbResult<QList<TimeSheetEmployee>> timeSheet(PayrollAdministration &admin, const PunchFilter &filter,
                                             const Progress &progress, const QString &siteCode, const QTimeZone &zone)
{
    using Result = DbResult<QList<TimeSheetEmployee>>;
    // Checked here, as given: the punches are read for a wider period (a day on either side).
    if (!filter.from.isValid() || !filter.to.isValid())
        return Result::failure(QStringLiteral("The period needs a first and a last day."));
    if (filter.to < filter.from)
        return Result::failure(QStringLiteral("The period ends (%1) before it starts (%2).")
                                   .arg(dateText(filter.to), dateText(filter.from)));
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
        return !(++done % 10000 == 0 && progress && !progress(done));
    });
    if (!status.ok())
        return Result::failure(status.description());
    QList<TimeSheetEmployee> sheet = builder.finish();
    const auto marks = CorrectionMarks::load(admin, filter, false); // the added punches are in the sheet already
    if (!marks.ok())
        return Result::failure(marks.status.description());
    marks.value.markVoids(sheet);
    const QString empNum = filter.empNum.trimmed();
    if (!empNum.isEmpty() && sheet.isEmpty())
        return Result::failure(
            QStringLiteral("Employee %1 is not in the masters and has no punch in this period.").arg(empNum));
    const auto rules = TimeSheetResults::load(admin, filter.from, filter.to, siteCode, zone);
    if (!rules.ok())
        return Result::failure(rules.status.description());
    TimeSheetResults::apply(sheet, rules.value);
    return {std::move(sheet), DbStatus::success()};
}

DbStatus writeTimeSheetCsv(const QList<TimeSheetEmployee> &sheet, QIODevice &out, const CsvOptions &options)
{
    const QChar sep = options.separator;
    QString buffer = options.byteOrderMark ? QString(QChar(0xFEFF)) : QString();
    buffer += csvRecord(timeSheetColumns(), sep);
    auto number = [](qint64 value) { return QString::number(value); };
    for (const TimeSheetEmployee &e : sheet) {
        for (const TimeSheetDay &day : e.days) {
            const DayResult &r = day.result;
            appendCsvRecord(buffer,
                            {e.empNum, e.lastName, e.firstName, e.departmentCode, dateText(day.date),
                             timeText(day.firstIn), timeText(day.lastOut), number(day.minutes), hoursText(day.minutes),
                             TimeSheetBuilder::flagText(day.flag), DayResult::kindText(r.kind), r.shiftCode,
                             r.holidayKind, number(r.scheduled), number(r.worked), number(r.regular), number(r.late),
                             number(r.undertime), number(r.overtime), number(r.night), number(r.breakDeducted),
                             r.noSchedule ? QStringLiteral("none") : QString(),
                             day.corrections.join(QLatin1String("; "))},
                            sep);
        }
        const DayTotals &t = e.totals;
        appendCsvRecord(buffer,
                        {e.empNum, e.lastName, e.firstName, e.departmentCode, u"TOTAL", QStringView(), QStringView(),
                         number(e.totalMinutes), hoursText(e.totalMinutes), totalNote(e), QStringView(), QStringView(),
                         QStringView(), number(t.scheduled), number(t.worked), number(t.regular), number(t.late),
                         number(t.undertime), number(t.overtime), number(t.night), number(t.breakDeducted),
                         t.noSchedule ? QStringLiteral("none") : QString(), QStringView()},
                        sep);
        if (buffer.size() > 1 << 20) {
            const DbStatus written = flush(out, buffer);
            if (!written.ok())
                return written;
        }
    }
    return flush(out, buffer);
}

DbStatus writeSummaryCsv(const QList<TimeSheetEmployee> &sheet, QDate from, QDate to, QIODevice &out,
                         const CsvOptions &options)
{
    const QChar sep = options.separator;
    QString buffer = options.byteOrderMark ? QString(QChar(0xFEFF)) : QString();
    buffer += csvRecord(summaryColumns(), sep);
    auto number = [](qint64 value) { return QString::number(value); };
    for (const TimeSheetEmployee &e : sheet) {
        const DayTotals &t = e.totals;
        appendCsvRecord(buffer,
                        {e.empNum, e.lastName, e.firstName, e.departmentCode, dateText(from), dateText(to),
                         number(t.workingDays), number(t.restDays), number(t.holidays), number(t.absentDays),
                         number(t.incompleteDays), number(t.scheduled), number(t.worked), number(t.regular),
                         number(t.late), number(t.undertime), number(t.overtime), number(t.night),
                         number(t.breakDeducted), t.noSchedule ? QStringLiteral("none") : QString()},
                        sep);
        if (buffer.size() > 1 << 20) {
            const DbStatus written = flush(out, buffer);
            if (!written.ok())
                return written;
        }
    }
    return flush(out, buffer);
}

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

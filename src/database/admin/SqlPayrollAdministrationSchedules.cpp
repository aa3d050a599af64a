// Shifts, work weeks, employees' own assignments, holidays and the rounding policy
// (tbcShift, tbcWorkWeek, tbcScheduleAssignment, tbcHolidayKind, tbcHoliday, tbcOfficeSetting).
// Every change checks what it can before writing, then writes its rows and its audit entry in one
// transaction: a refused change leaves nothing behind.
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"
#include "database/admin/AdminSqlValues.h"
#include "database/admin/MissingRight.h"

namespace {

using AdminSqlValues::dayOf;
using AdminSqlValues::dayText;
using AdminSqlValues::textOf;

// Reads and changes the schedules, the holiday calendar and the rounding settings. Helpers turn
// shifts, weeks and holidays into bound values, back from rows by column position, and into JSON
// for the audit trail, so the column lists and the helpers must keep one order. A change checks
// its input, reads what it replaces or removes, writes, and adds an audit entry with the values
// before and after. Failures of these transactions leave through refusal, which hands them, with
// this name, to MissingRight::explain.
const QString kClerk = QStringLiteral("clerk");
// The order ties together shiftValues, shiftOf by index, the INSERT and UPDATE in saveShift, and
// shiftJson, which splits this text at ", ". A new column must go into each of them in the same
// place, and the separator must stay a comma and one space.
const QString kShiftColumns = QStringLiteral(
    "Code, StartTime, EndTime, LateGrace, EarlyGrace, BreakKind, BreakMinutes, BreakAfter, OvertimeKind, "
    "OvertimeAfter, OvertimeCap, NightStart, NightEnd");
// Day1 belongs to shiftCodes[0] and Day7 to shiftCodes[6]. The text is a single entry in the
// column list of addAssignment, yet needs seven values.
const QString kDayColumns = QStringLiteral("Day1, Day2, Day3, Day4, Day5, Day6, Day7");

QString timeText(QTime time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

// The counterpart of timeText. The text must match the pattern in full, so 08:30 is read, while an
// empty text or 08:30:00 gives an invalid QTime and raises no error.
QTime timeOf(const QVariant &value)
{
    return QTime::fromString(textOf(value).trimmed(), QStringLiteral("HH:mm"));
}

// An empty text, never NULL (a null QString binds as NULL).
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The opposite of notNull: an empty text becomes a NULL typed as a string, which is how a day
// without a shift is stored.
QVariant nullableText(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// Thirteen values in the order of kShiftColumns, the code first. The code is trimmed here as in
// the lookups, so " A " and "A" are the same shift. A break kind other than Fixed is written as
// "worked", and so is an overtime kind other than AfterShiftEnd.
QVariantList shiftValues(const Shift &s)
{
    return {s.code.trimmed(),
            timeText(s.start),
            timeText(s.end),
            s.lateGraceMinutes,
            s.earlyGraceMinutes,
            s.breakKind == Shift::BreakKind::Fixed ? QStringLiteral("fixed") : QStringLiteral("worked"),
            s.breakMinutes,
            s.breakAfterMinutes,
            s.overtimeKind == Shift::OvertimeKind::AfterShiftEnd ? QStringLiteral("end") : QStringLiteral("worked"),
            s.overtimeAfterMinutes,
            s.overtimeCapMinutes,
            timeText(s.nightStart),
            timeText(s.nightEnd)};
}

Shift shiftOf(const DbRecordSet &rows, int row)
{
    Shift s;
    s.code = textOf(rows.value(row, 0)).trimmed();
    s.start = timeOf(rows.value(row, 1));
    s.end = timeOf(rows.value(row, 2));
    s.lateGraceMinutes = rows.value(row, 3).toInt();
    s.earlyGraceMinutes = rows.value(row, 4).toInt();
    // A text other than "worked" reads as Fixed, and the overtime kind below falls back to
    // AfterShiftEnd in the same way, so an unknown text raises no error.
    s.breakKind = textOf(rows.value(row, 5)).trimmed() == QLatin1String("worked") ? Shift::BreakKind::ByWorkedTime
                                                                                : Shift::BreakKind::Fixed;
    s.breakMinutes = rows.value(row, 6).toInt();
    s.breakAfterMinutes = rows.value(row, 7).toInt();
    s.overtimeKind = textOf(rows.value(row, 8)).trimmed() == QLatin1String("worked")
                         ? Shift::OvertimeKind::AfterWorkedTime
                         : Shift::OvertimeKind::AfterShiftEnd;
    s.overtimeAfterMinutes = rows.value(row, 9).toInt();
    s.overtimeCapMinutes = rows.value(row, 10).toInt();
    s.nightStart = timeOf(rows.value(row, 11));
    s.nightEnd = timeOf(rows.value(row, 12));
    return s;
}

QJsonObject shiftJson(const Shift &s)
{
    const QVariantList values = shiftValues(s);
    const QStringList names = kShiftColumns.split(QStringLiteral(", "));
    QJsonObject json;
    for (qsizetype i = 0; i < names.size(); ++i)
        json.insert(names.at(i), QJsonValue::fromVariant(values.at(i)));
    return json;
}

// Seven values in day order, blank codes as NULL: a week with shift A on the first five days gives
// A five times and two NULLs.
QVariantList weekValues(const WorkWeek &week)
{
    QVariantList values;
    for (const QString &code : week.shiftCodes)
        values << nullableText(code.trimmed());
    return values;
}

// firstColumn is where Day1 stands in the SELECT: 1 for department weeks, after the code, and 4
// for assignments, after the id, the employee and the two dates.
WorkWeek weekOf(const DbRecordSet &rows, int row, int firstColumn)
{
    WorkWeek week;
    for (int day = 0; day < 7; ++day)
        week.shiftCodes[size_t(day)] = textOf(rows.value(row, firstColumn + day)).trimmed();
    return week;
}

QJsonObject weekJson(const WorkWeek &week)
{
    QJsonObject json;
    for (int day = 0; day < 7; ++day)
        json.insert(QStringLiteral("Day%1").arg(day + 1), week.shiftCodes[size_t(day)]);
    return json;
}

// Codes made of spaces count as empty. setDepartmentWeek takes such a week as the wish to have
// none and stores no row for it.
bool isEmptyWeek(const WorkWeek &week)
{
    return std::all_of(week.shiftCodes.begin(), week.shiftCodes.end(),
                       [](const QString &code) { return code.trimmed().isEmpty(); });
}

QJsonObject holidayJson(const Holiday &h)
{
    return {{QStringLiteral("date"), dayText(h.date)},
            {QStringLiteral("kind"), h.kind},
            {QStringLiteral("name"), h.name},
            {QStringLiteral("site"), h.siteCode}};
}

// Called with the failure of the finished transaction, so the steps inside can return plain
// statuses. It also receives the messages of the checks, such as an unknown shift, not just
// database errors.
DbStatus refusal(const DbStatus &status)
{
    return MissingRight::explain(status, QStringLiteral("change schedules, the calendar or rounding"), kClerk);
}

template <typename T>
DbResult<T> refusalOf(const DbStatus &status)
{
    return DbResult<T>::failure(refusal(status).description());
}

} // namespace

// Fetches the new id in the same command, so no second query has to find it. SQL Server wants
// OUTPUT before VALUES; the other kinds take RETURNING at the end. Table, columns and marks go
// into the command text as they are and must come from code, not from input. The marks are a
// parameter of their own because days use the form given by dayParameter; the values must match
// them in number and order.
DbResult<qint64> SqlPayrollAdministration::insertScheduleRow(const QString &table, const QStringList &columns,
                                                             const QStringList &marks, const QVariantList &values)
{
    const QString command =
        m_kind == DatabaseSettings::Kind::SqlServer
            ? QStringLiteral("INSERT INTO %1 (%2) OUTPUT INSERTED.id VALUES (%3)")
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id");
    const auto inserted =
        m_session.query(command.arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))), values);
    if (!inserted.ok())
        return DbResult<qint64>::failure(inserted.status.description());
    return {inserted.value.value(0, 0).toLongLong(), DbStatus::success()};
}

// Blank days are skipped, as a day without a shift is allowed. The first unknown code ends the
// check and is the one named; a code used on five days is looked up five times. Callers run it
// inside their transaction, before writing.
DbStatus SqlPayrollAdministration::checkShiftsKnown(const WorkWeek &week)
{
    for (const QString &code : week.shiftCodes) {
        if (code.trimmed().isEmpty())
            continue;
        const auto found = m_session.query(QStringLiteral("SELECT count(*) FROM tbcShift WHERE Code = ?"), {code.trimmed()});
        if (!found.ok())
            return found.status;
        if (found.value.value(0, 0).toInt() == 0)
            return DbStatus::failure(QStringLiteral("There is no shift %1.").arg(code.trimmed()));
    }
    return DbStatus::success();
}

// ---- Shifts ----

DbResult<QList<Shift>> SqlPayrollAdministration::listShifts()
{
    const auto rows = m_session.query(QStringLiteral("SELECT %1 FROM tbcShift ORDER BY Code").arg(kShiftColumns), {});
    if (!rows.ok())
        return DbResult<QList<Shift>>::failure(rows.status.description());
    QList<Shift> shifts;
    for (int row = 0; row < rows.value.rowCount(); ++row)
        shifts << shiftOf(rows.value, row);
    return {shifts, DbStatus::success()};
}

// The code decides between insert and update, so saving under a changed code adds a second shift
// and leaves the old one. A shift with a problem is refused before the transaction starts.
DbStatus SqlPayrollAdministration::saveShift(const Shift &shift)
{
    const QString problem = shift.problem();
    if (!problem.isEmpty())
        return DbStatus::failure(problem + QStringLiteral(" Nothing was saved."));
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        // Read first for two reasons: the row count picks the branch, and the old row becomes the
        // audit entry's before, which stays empty for a new shift.
        const auto old = m_session.query(QStringLiteral("SELECT %1 FROM tbcShift WHERE Code = ?").arg(kShiftColumns),
                                         {shift.code.trimmed()});
        if (!old.ok())
            return old.status;
        QVariantList values = shiftValues(shift);
        DbResult<DbRecordSet> written;
        QJsonObject before;
        if (old.value.rowCount() == 0) {
            written = m_session.query(
                QStringLiteral("INSERT INTO tbcShift (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kShiftColumns),
                values);
        } else {
            before = shiftJson(shiftOf(old.value, 0));
            // The UPDATE sets twelve columns and has one mark in its WHERE, so the same thirteen
            // values fit once the first is moved to the end: a list A, 08:00, 16:00 would turn
            // into 08:00, 16:00, A.
            values << values.takeFirst(); // the code goes last, to the WHERE
            written = m_session.query(
                QStringLiteral("UPDATE tbcShift SET StartTime = ?, EndTime = ?, LateGrace = ?, EarlyGrace = ?, "
                               "BreakKind = ?, BreakMinutes = ?, BreakAfter = ?, OvertimeKind = ?, OvertimeAfter = ?, "
                               "OvertimeCap = ?, NightStart = ?, NightEnd = ? WHERE Code = ?"),
                values);
        }
        if (!written.ok())
            return written.status;
        return writeAudit(QStringLiteral("shift save"), QStringLiteral("shift %1").arg(shift.code.trimmed()), QString(),
                          before, shiftJson(shift));
    });
    return done.ok() ? done : refusal(done);
}

// Refuses while the code still stands on a day of a department week or an assignment, assignments
// already over included, because those rows name the shift by its code and would be left pointing
// at nothing.
DbStatus SqlPayrollAdministration::removeShift(const QString &code)
{
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto old = m_session.query(QStringLiteral("SELECT %1 FROM tbcShift WHERE Code = ?").arg(kShiftColumns),
                                          {code.trimmed()});
        if (!old.ok())
            return old.status;
        if (old.value.rowCount() == 0)
            return DbStatus::failure(QStringLiteral("There is no shift %1.").arg(code.trimmed()));
        // Builds Day1 = ? OR Day2 = ? and so on up to Day7. The text is placed in both subqueries,
        // which makes fourteen marks, hence seven copies of the code for each.
        QStringList uses;
        for (int day = 1; day <= 7; ++day)
            uses << QStringLiteral("Day%1 = ?").arg(day);
        const QString named = uses.join(QLatin1String(" OR "));
        const QVariantList seven(7, code.trimmed());
        const auto used = m_session.query(
            QStringLiteral("SELECT (SELECT count(*) FROM tbcWorkWeek WHERE %1) + "
                           "(SELECT count(*) FROM tbcScheduleAssignment WHERE %1)").arg(named),
            seven + seven);
        if (!used.ok())
            return used.status;
        if (used.value.value(0, 0).toInt() > 0)
            return DbStatus::failure(
                QStringLiteral("Shift %1 is in use by a work week or an assignment; nothing was removed.").arg(code.trimmed()));
        const auto removed = m_session.query(QStringLiteral("DELETE FROM tbcShift WHERE Code = ?"), {code.trimmed()});
        if (!removed.ok())
            return removed.status;
        return writeAudit(QStringLiteral("shift remove"), QStringLiteral("shift %1").arg(code.trimmed()), QString(),
                          shiftJson(shiftOf(old.value, 0)), {});
    });
    return done.ok() ? done : refusal(done);
}

// ---- Work weeks and assignments ----

DbResult<QHash<QString, WorkWeek>> SqlPayrollAdministration::listDepartmentWeeks()
{
    // Departments without a week of their own are absent from the result rather than present with
    // an empty one.
    const auto rows = m_session.query(QStringLiteral("SELECT DepartmentCode, %1 FROM tbcWorkWeek").arg(kDayColumns), {});
    if (!rows.ok())
        return DbResult<QHash<QString, WorkWeek>>::failure(rows.status.description());
    QHash<QString, WorkWeek> weeks;
    for (int row = 0; row < rows.value.rowCount(); ++row)
        weeks.insert(textOf(rows.value.value(row, 0)).trimmed(), weekOf(rows.value, row, 1));
    return {weeks, DbStatus::success()};
}

// Replaces the whole week: days left blank end up without a shift, not with the earlier one. An
// empty week removes the department's row.
DbStatus SqlPayrollAdministration::setDepartmentWeek(const QString &departmentCode, const WorkWeek &week)
{
    const QString department = departmentCode.trimmed();
    if (department.isEmpty())
        return DbStatus::failure(QStringLiteral("A work week needs a department code; nothing was saved."));
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const DbStatus known = checkShiftsKnown(week);
        if (!known.ok())
            return known;
        const auto old = m_session.query(
            QStringLiteral("SELECT DepartmentCode, %1 FROM tbcWorkWeek WHERE DepartmentCode = ?").arg(kDayColumns),
            {department});
        if (!old.ok())
            return old.status;
        const QJsonObject before = old.value.rowCount() > 0 ? weekJson(weekOf(old.value, 0, 1)) : QJsonObject();
        // Deleting first lets one INSERT serve both a new and a replaced week. If that INSERT
        // fails, the transaction brings the old week back.
        const auto removed = m_session.query(QStringLiteral("DELETE FROM tbcWorkWeek WHERE DepartmentCode = ?"), {department});
        if (!removed.ok())
            return removed.status;
        if (!isEmptyWeek(week)) {
            const auto added = m_session.query(
                QStringLiteral("INSERT INTO tbcWorkWeek (DepartmentCode, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(kDayColumns),
                QVariantList{department} + weekValues(week));
            if (!added.ok())
                return added.status;
        }
        return writeAudit(QStringLiteral("work week set"), QStringLiteral("department %1").arg(department), QString(),
                          before, isEmptyWeek(week) ? QJsonObject() : weekJson(week));
    });
    return done.ok() ? done : refusal(done);
}

// A blank employee number lists everybody's assignments. The condition and its value are chosen by
// the same test, as a mark without a value would make the query fail.
DbResult<QList<ScheduleAssignmentRecord>> SqlPayrollAdministration::listAssignments(const QString &empNum)
{
    const QString where = empNum.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE empnum = ?");
    const QVariantList values = empNum.trimmed().isEmpty() ? QVariantList() : QVariantList{empNum.trimmed()};
    const auto rows = m_session.query(
        QStringLiteral("SELECT id, empnum, FromDate, ToDate, %1 FROM tbcScheduleAssignment%2 ORDER BY empnum, FromDate")
            .arg(kDayColumns, where),
        values);
    if (!rows.ok())
        return DbResult<QList<ScheduleAssignmentRecord>>::failure(rows.status.description());
    QList<ScheduleAssignmentRecord> assignments;
    for (int row = 0; row < rows.value.rowCount(); ++row) {
        ScheduleAssignmentRecord record;
        record.id = rows.value.value(row, 0).toLongLong();
        record.assignment = {textOf(rows.value.value(row, 1)).trimmed(), dayOf(rows.value.value(row, 2)),
                             dayOf(rows.value.value(row, 3)), weekOf(rows.value, row, 4)};
        assignments << record;
    }
    return {assignments, DbStatus::success()};
}

// Both days belong to the assignment, so equal dates make one day. A span that overlaps another of
// the same employee is refused, as two weeks would then apply to one date.
DbResult<qint64> SqlPayrollAdministration::addAssignment(const ScheduleAssignment &assignment)
{
    const QString empNum = assignment.empNum.trimmed();
    if (!assignment.from.isValid() || !assignment.to.isValid())
        return DbResult<qint64>::failure(QStringLiteral("An assignment needs a first and a last day; nothing was saved."));
    if (assignment.to < assignment.from)
        return DbResult<qint64>::failure(QStringLiteral("The assignment ends (%1) before it starts (%2); nothing was saved.")
                                             .arg(dayText(assignment.to), dayText(assignment.from)));
    qint64 id = 0;
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        // Both checks run when the list is built, before the loop looks at the first; if both
        // fail, the employee's message is the one returned.
        for (const DbStatus &check : {checkEmployeeKnown(empNum), checkShiftsKnown(assignment.week)}) {
            if (!check.ok())
                return check;
        }
        const QString d = dayParameter();
        // Two spans meet when each starts no later than the other ends, so the new last day is
        // bound first and the new first day second. Against an assignment from 1 to 10 March, one
        // from 10 to 20 March overlaps (1 <= 20 and 10 >= 10), while 11 to 20 March does not (10
        // >= 11 fails).
        const auto overlapping = m_session.query(
            QStringLiteral("SELECT id, FromDate, ToDate FROM tbcScheduleAssignment WHERE empnum = ? AND FromDate <= %1 "
                           "AND ToDate >= %1")
                .arg(d),
            {empNum, dayText(assignment.to), dayText(assignment.from)});
        if (!overlapping.ok())
            return overlapping.status;
        if (overlapping.value.rowCount() > 0)
            return DbStatus::failure(
                QStringLiteral("The assignment overlaps assignment %1 of employee %2 (%3 to %4); nothing was saved.")
                    .arg(textOf(overlapping.value.value(0, 0)), empNum,
                         dayText(dayOf(overlapping.value.value(0, 1))), dayText(dayOf(overlapping.value.value(0, 2)))));
        // The column list below has four entries but names ten columns, as kDayColumns holds
        // seven, so ten marks go with ten values: the employee, two days and seven codes.
        QStringList marks{QStringLiteral("?"), d, d};
        for (int day = 0; day < 7; ++day)
            marks << QStringLiteral("?");
        const auto added = insertScheduleRow(
            QStringLiteral("tbcScheduleAssignment"),
            {QStringLiteral("empnum"), QStringLiteral("FromDate"), QStringLiteral("ToDate"), kDayColumns}, marks,
            QVariantList{empNum, dayText(assignment.from), dayText(assignment.to)} + weekValues(assignment.week));
        if (!added.ok())
            return added.status;
        id = added.value;
        QJsonObject after = weekJson(assignment.week);
        after.insert(QStringLiteral("from"), dayText(assignment.from));
        after.insert(QStringLiteral("to"), dayText(assignment.to));
        return writeAudit(QStringLiteral("assignment add"), QStringLiteral("assignment %1").arg(id), empNum, {}, after);
    });
    if (!done.ok())
        return refusalOf<qint64>(done);
    return {id, DbStatus::success()};
}

DbStatus SqlPayrollAdministration::removeAssignment(qint64 id)
{
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        // Read before the DELETE, both to refuse an unknown number and because the audit entry
        // needs the employee and the dates after the row is gone.
        const auto old = m_session.query(
            QStringLiteral("SELECT empnum, FromDate, ToDate FROM tbcScheduleAssignment WHERE id = ?"), {id});
        if (!old.ok())
            return old.status;
        if (old.value.rowCount() == 0)
            return DbStatus::failure(QStringLiteral("There is no assignment number %1.").arg(id));
        const auto removed = m_session.query(QStringLiteral("DELETE FROM tbcScheduleAssignment WHERE id = ?"), {id});
        if (!removed.ok())
            return removed.status;
        return writeAudit(QStringLiteral("assignment remove"), QStringLiteral("assignment %1").arg(id),
                          textOf(old.value.value(0, 0)).trimmed(),
                          {{QStringLiteral("from"), dayText(dayOf(old.value.value(0, 1)))},
                           {QStringLiteral("to"), dayText(dayOf(old.value.value(0, 2)))}},
                          {});
    });
    return done.ok() ? done : refusal(done);
}

// ---- Calendar ----

DbResult<QStringList> SqlPayrollAdministration::listHolidayKinds()
{
    const auto rows = m_session.query(QStringLiteral("SELECT Name FROM tbcHolidayKind ORDER BY Name"), {});
    if (!rows.ok())
        return DbResult<QStringList>::failure(rows.status.description());
    QStringList kinds;
    for (int row = 0; row < rows.value.rowCount(); ++row)
        kinds << textOf(rows.value.value(row, 0)).trimmed();
    return {kinds, DbStatus::success()};
}

DbStatus SqlPayrollAdministration::addHolidayKind(const QString &name)
{
    if (name.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("A holiday kind needs a name; nothing was saved."));
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        // Looked up first so that a repeated name is refused with a clear message. Trimming makes
        // " Feast " the same kind as "Feast".
        const auto found = m_session.query(QStringLiteral("SELECT count(*) FROM tbcHolidayKind WHERE Name = ?"),
                                           {name.trimmed()});
        if (!found.ok())
            return found.status;
        if (found.value.value(0, 0).toInt() > 0)
            return DbStatus::failure(QStringLiteral("The holiday kind %1 exists already.").arg(name.trimmed()));
        const auto added = m_session.query(QStringLiteral("INSERT INTO tbcHolidayKind (Name) VALUES (?)"), {name.trimmed()});
        if (!added.ok())
            return added.status;
        return writeAudit(QStringLiteral("holiday kind add"), QStringLiteral("holiday kind %1").arg(name.trimmed()),
                          QString(), {}, {{QStringLiteral("name"), name.trimmed()}});
    });
    return done.ok() ? done : refusal(done);
}

// Both ends are included. If either date is invalid the range is dropped altogether: 1 May with no
// end lists all the holidays, not those since 1 May.
DbResult<QList<HolidayRecord>> SqlPayrollAdministration::listHolidays(const QDate &from, const QDate &to)
{
    const bool all = !from.isValid() || !to.isValid();
    const QString d = dayParameter();
    const auto rows = m_session.query(
        QStringLiteral("SELECT id, HolidayDate, Kind, Name, SiteCode FROM tbcHoliday%1 ORDER BY HolidayDate, SiteCode")
            .arg(all ? QString() : QStringLiteral(" WHERE HolidayDate >= %1 AND HolidayDate <= %1").arg(d)),
        all ? QVariantList() : QVariantList{dayText(from), dayText(to)});
    if (!rows.ok())
        return DbResult<QList<HolidayRecord>>::failure(rows.status.description());
    QList<HolidayRecord> holidays;
    for (int row = 0; row < rows.value.rowCount(); ++row) {
        HolidayRecord record;
        record.id = rows.value.value(row, 0).toLongLong();
        record.holiday = {dayOf(rows.value.value(row, 1)), textOf(rows.value.value(row, 2)).trimmed(),
                          textOf(rows.value.value(row, 3)).trimmed(), textOf(rows.value.value(row, 4)).trimmed()};
        holidays << record;
    }
    return {holidays, DbStatus::success()};
}

// An empty site code means a holiday for everyone. The check allows one holiday per date and site
// code, so 1 May for everyone and 1 May for a single site can stand side by side.
DbResult<qint64> SqlPayrollAdministration::addHoliday(const Holiday &holiday)
{
    if (!holiday.date.isValid())
        return DbResult<qint64>::failure(QStringLiteral("A holiday needs a date; nothing was saved."));
    // Stored as an empty text because the check for a second holiday compares SiteCode = ?, and in
    // SQL a NULL equals nothing, not even another NULL: two holidays for everyone on one date
    // would both get in.
    const QString site = notNull(holiday.siteCode.trimmed());
    qint64 id = 0;
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto kind = m_session.query(QStringLiteral("SELECT count(*) FROM tbcHolidayKind WHERE Name = ?"),
                                          {holiday.kind.trimmed()});
        if (!kind.ok())
            return kind.status;
        if (kind.value.value(0, 0).toInt() == 0)
            return DbStatus::failure(QStringLiteral("There is no holiday kind \"%1\"; nothing was saved.").arg(holiday.kind.trimmed()));
        const QString d = dayParameter();
        const auto twice = m_session.query(
            QStringLiteral("SELECT id, Kind FROM tbcHoliday WHERE HolidayDate = %1 AND SiteCode = ?").arg(d),
            {dayText(holiday.date), site});
        if (!twice.ok())
            return twice.status;
        if (twice.value.rowCount() > 0)
            return DbStatus::failure(QStringLiteral("%1 is a holiday %2 already (number %3, %4); nothing was saved.")
                                         .arg(dayText(holiday.date),
                                              site.isEmpty() ? QStringLiteral("for everyone") : QStringLiteral("of site %1").arg(site),
                                              textOf(twice.value.value(0, 0)), textOf(twice.value.value(0, 1)).trimmed()));
        const auto added = insertScheduleRow(
            QStringLiteral("tbcHoliday"),
            {QStringLiteral("HolidayDate"), QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("SiteCode")},
            {d, QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")},
            {dayText(holiday.date), holiday.kind.trimmed(), notNull(holiday.name.trimmed()), site});
        if (!added.ok())
            return added.status;
        id = added.value;
        Holiday stored = holiday;
        stored.siteCode = site;
        return writeAudit(QStringLiteral("holiday add"), QStringLiteral("holiday %1").arg(id), QString(), {},
                          holidayJson(stored));
    });
    if (!done.ok())
        return refusalOf<qint64>(done);
    return {id, DbStatus::success()};
}

DbStatus SqlPayrollAdministration::removeHoliday(qint64 id)
{
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto old = m_session.query(
            QStringLiteral("SELECT HolidayDate, Kind, Name, SiteCode FROM tbcHoliday WHERE id = ?"), {id});
        if (!old.ok())
            return old.status;
        if (old.value.rowCount() == 0)
            return DbStatus::failure(QStringLiteral("There is no holiday number %1.").arg(id));
        const auto removed = m_session.query(QStringLiteral("DELETE FROM tbcHoliday WHERE id = ?"), {id});
        if (!removed.ok())
            return removed.status;
        // Rebuilt from the row read before the DELETE, so the audit entry keeps the holiday after
        // it is gone. The order follows the SELECT: date, kind, name, site.
        const Holiday was{dayOf(old.value.value(0, 0)), textOf(old.value.value(0, 1)).trimmed(),
                          textOf(old.value.value(0, 2)).trimmed(), textOf(old.value.value(0, 3)).trimmed()};
        return writeAudit(QStringLiteral("holiday remove"), QStringLiteral("holiday %1").arg(id), QString(),
                          holidayJson(was), {});
    });
    return done.ok() ? done : refusal(done);
}

// ---- Rounding ----

DbResult<RoundingPolicy> SqlPayrollAdministration::roundingPolicy()
{
    // Three rows make up one policy and may come in any order, so the loop goes by name, not by
    // position. The last else can only be RoundingDirection because the WHERE lets in no other
    // name.
    const auto rows = m_session.query(
        QStringLiteral("SELECT Name, Value FROM tbcOfficeSetting WHERE Name IN ('RoundingMode', 'RoundingMinutes', "
                       "'RoundingDirection')"),
        {});
    if (!rows.ok())
        return DbResult<RoundingPolicy>::failure(rows.status.description());
    RoundingPolicy policy;
    for (int row = 0; row < rows.value.rowCount(); ++row) {
        const QString name = textOf(rows.value.value(row, 0)).trimmed();
        const QString value = textOf(rows.value.value(row, 1)).trimmed();
        // A value this program does not know leaves the policy at none rather than guessing.
        if (name == QLatin1String("RoundingMode"))
            RoundingPolicy::parseMode(value, &policy.mode);
        else if (name == QLatin1String("RoundingMinutes"))
            policy.minutes = value.toInt();
        else
            RoundingPolicy::parseDirection(value, &policy.direction);
    }
    // Judged only after the loop, since a policy half read could fail for parts still to come.
    // Only the mode is reset; minutes and direction stay as read. A RoundingMinutes text that is
    // no number has become 0 by then.
    if (!policy.problem().isEmpty())
        policy.mode = RoundingPolicy::Mode::None;
    return {policy, DbStatus::success()};
}

// Saves the three settings together or not at all, so that a new mode does not end up beside the
// minutes of the earlier policy.
DbStatus SqlPayrollAdministration::setRoundingPolicy(const RoundingPolicy &policy)
{
    const QString problem = policy.problem();
    if (!problem.isEmpty())
        return DbStatus::failure(problem + QStringLiteral(" Nothing was saved."));
    // Needed only for the audit entry. As roundingPolicy resets the mode of a policy with a
    // problem, such a stored policy shows there with mode none.
    const auto old = roundingPolicy();
    if (!old.ok())
        return old.status;
    auto json = [](const RoundingPolicy &p) {
        return QJsonObject{{QStringLiteral("mode"), RoundingPolicy::modeText(p.mode)},
                           {QStringLiteral("minutes"), p.minutes},
                           {QStringLiteral("direction"), RoundingPolicy::directionText(p.direction)}};
    };
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const std::pair<QString, QString> settings[] = {
            {QStringLiteral("RoundingMode"), RoundingPolicy::modeText(policy.mode)},
            {QStringLiteral("RoundingMinutes"), QString::number(policy.minutes)},
            {QStringLiteral("RoundingDirection"), RoundingPolicy::directionText(policy.direction)}};
        // An UPDATE changes rows that exist and adds none, so the three names have to be in
        // tbcOfficeSetting beforehand.
        for (const auto &[name, value] : settings) {
            const auto updated =
                m_session.query(QStringLiteral("UPDATE tbcOfficeSetting SET Value = ? WHERE Name = ?"), {value, name});
            if (!updated.ok())
                return updated.status;
        }
        return writeAudit(QStringLiteral("rounding set"), QStringLiteral("rounding"), QString(), json(old.value),
                          json(policy));
    });
    return done.ok() ? done : refusal(done);
}

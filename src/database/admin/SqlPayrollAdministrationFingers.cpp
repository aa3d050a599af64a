// The registered fingers: tbcFingerPrint, one row per stored impression, FingerIndex holding the
// finger's position, RegisteredAt when it was registered (schema step 001; rows registered before
// that step have no date).
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"

namespace {

using Kind = DatabaseSettings::Kind;

// Builds "Last, First Middle" from parts that may be null or padded: a null turns into an empty
// string and each part is trimmed. Last "Cruz", first " Ana " and middle "B" give "Cruz, Ana B".
QString employeeName(const QVariant &last, const QVariant &first, const QVariant &middle)
{
    QString given = first.toString().trimmed();
    const QString middleName = middle.toString().trimmed();
    // The space goes in only when there is a first name, so a middle name alone does not start
    // with a blank.
    if (!middleName.isEmpty())
        given += (given.isEmpty() ? QString() : QStringLiteral(" ")) + middleName;
    const QString lastName = last.toString().trimmed();
    // At least one side is empty here, so joining them yields the other one without a stray comma.
    if (lastName.isEmpty() || given.isEmpty())
        return lastName + given;
    return lastName + QStringLiteral(", ") + given;
}

// The employee columns of both masters: the time-keeping master wins where both hold a number.
const char kEmployeeColumns[] = "m.empnum AS empnum, m.Lastname AS Lastname, m.Firstname AS Firstname, "
                                "m.MiddleName AS MiddleName, m.DepartmentCode AS DepartmentCode, "
                                "d.Description AS Description";

// Runs the same condition over both masters. The condition's text appears twice in the statement,
// so callers must bind its values twice, in the same order. Rows of tbpMaster are taken only for
// numbers that tbcMaster lacks, which is how the time-keeping master wins.
QString employeeSelect(const QString &where, bool withPhoto)
{
    const QString columns = QLatin1String(kEmployeeColumns) + (withPhoto ? QStringLiteral(", m.Photo AS Photo") : QString());
    // The second %2 needs its brackets: a condition containing OR would otherwise bind more
    // loosely than the AND, and the NOT IN test would apply to its last part only. The LEFT JOIN
    // keeps employees whose department code has no match.
    return QStringLiteral("SELECT %1 FROM tbcMaster m LEFT JOIN tbcDepartment d ON d.Code = m.DepartmentCode WHERE %2 "
                          "UNION ALL "
                          "SELECT %1 FROM tbpMaster m LEFT JOIN tbcDepartment d ON d.Code = m.DepartmentCode WHERE (%2) "
                          "AND m.empnum NOT IN (SELECT empnum FROM tbcMaster)")
        .arg(columns, where);
}

PayrollAdministration::EmployeeCard cardOf(const DbRecordSet &rows, int row)
{
    PayrollAdministration::EmployeeCard card;
    card.found = true;
    card.empNum = rows.value(row, QStringLiteral("empnum")).toString().trimmed();
    card.name = employeeName(rows.value(row, QStringLiteral("Lastname")), rows.value(row, QStringLiteral("Firstname")),
                             rows.value(row, QStringLiteral("MiddleName")));
    card.department = rows.value(row, QStringLiteral("Description")).toString().trimmed();
    // Description is null when the join found no department, so the bare code is shown instead.
    if (card.department.isEmpty())
        card.department = rows.value(row, QStringLiteral("DepartmentCode")).toString().trimmed();
    card.photo = rows.value(row, QStringLiteral("Photo")).toByteArray();
    return card;
}

// "ab%_" as a LIKE pattern that finds that text itself ('\' is the escape character).
QString likeText(const QString &text)
{
    // The backslash must be doubled first. Done last, it would also double the backslashes just
    // put before % and _, and those would act as wildcards again. "a_b" becomes "a\_b".
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped;
}

// The embedded file keeps dates as "yyyy-MM-dd HH:mm:ss" text; a server gives a date and time.
QDateTime dateOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    // Cutting to 19 characters drops fractions of a second, which the format would not accept.
    // Text in another form gives an invalid QDateTime.
    return QDateTime::fromString(value.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool validFinger(int finger)
{
    // Zero is outside the range on purpose: removeFingers uses it to mean all fingers and lets it
    // through before calling this check.
    return finger >= 1 && finger <= 10;
}

} // namespace

// An unknown number is not a failure: the result is a success holding a default card, and callers
// such as replaceFinger look at found. The number is bound twice, once for each half of the
// select.
DbResult<PayrollAdministration::EmployeeCard> SqlPayrollAdministration::fingerEmployee(const QString &empNum)
{
    using Result = DbResult<EmployeeCard>;
    const DbResult<DbRecordSet> rows = m_session.query(employeeSelect(QStringLiteral("m.empnum = ?"), true), {empNum, empNum});
    if (!rows.ok())
        return Result::failure(rows.status.description());
    if (rows.value.isEmpty())
        return {EmployeeCard{}, DbStatus::success()};
    return {cardOf(rows.value, 0), DbStatus::success()};
}

DbResult<QList<PayrollAdministration::EmployeeCard>> SqlPayrollAdministration::findFingerEmployees(const QString &text,
                                                                                                   int limit)
{
    using Result = DbResult<QList<EmployeeCard>>;
    // Lower case here matches lower() in the SQL, so the search ignores case. Blank text turns the
    // patterns into "%" and "%%", which match any value that is not null.
    const QString wanted = text.trimmed().toLower();
    const QString where = QStringLiteral("lower(m.empnum) LIKE ? ESCAPE '\\' OR lower(m.Lastname) LIKE ? ESCAPE '\\' "
                                         "OR lower(m.Firstname) LIKE ? ESCAPE '\\'");
    // An employee number must start with the text, while a last or first name may contain it
    // anywhere. For "12" the patterns are "12%" and "%12%".
    const QString prefix = likeText(wanted) + QLatin1Char('%');
    const QString inside = QLatin1Char('%') + likeText(wanted) + QLatin1Char('%');
    const QVariantList values{prefix, inside, inside};
    // Three placeholders in each half of the union make six, hence the list joined to itself. The
    // photo is left out of this list query.
    const DbResult<DbRecordSet> rows = m_session.query(employeeSelect(where, false), values + values);
    if (!rows.ok())
        return Result::failure(rows.status.description());
    QList<EmployeeCard> cards;
    for (int row = 0; row < rows.value.rowCount(); ++row)
        cards << cardOf(rows.value, row);
    // Sorting comes before the cut, so the limit keeps the lowest numbers of both masters
    // together. The order is that of text: "10" comes before "9".
    std::sort(cards.begin(), cards.end(), [](const EmployeeCard &a, const EmployeeCard &b) { return a.empNum < b.empNum; });
    // A negative limit returns every match; zero returns none.
    if (limit >= 0 && cards.size() > limit)
        cards.resize(limit);
    return {cards, DbStatus::success()};
}

DbResult<QList<PayrollAdministration::RegisteredFinger>> SqlPayrollAdministration::registeredFingers(const QString &empNum)
{
    using Result = DbResult<QList<RegisteredFinger>>;
    // One row per finger, however many impressions it has. max() skips nulls, so a finger has no
    // date only when none of its impressions has one. The columns are read below by position, so
    // their order matters.
    const DbResult<DbRecordSet> rows = m_session.query(
        QStringLiteral("SELECT FingerIndex AS finger, count(*) AS impressions, max(RegisteredAt) AS registered "
                       "FROM tbcFingerPrint WHERE empnum = ? GROUP BY FingerIndex ORDER BY FingerIndex"),
        {empNum});
    if (!rows.ok())
        return Result::failure(rows.status.description());
    QList<RegisteredFinger> fingers;
    for (int row = 0; row < rows.value.rowCount(); ++row)
        fingers << RegisteredFinger{rows.value.value(row, 0).toInt(), rows.value.value(row, 1).toInt(),
                                    dateOf(rows.value.value(row, 2))};
    return {fingers, DbStatus::success()};
}

// Loads the impressions of all employees into memory at once, templates included, ordered by
// employee and finger.
DbResult<QList<PayrollAdministration::RegisteredImpression>> SqlPayrollAdministration::registeredImpressions()
{
    using Result = DbResult<QList<RegisteredImpression>>;
    const DbResult<DbRecordSet> rows =
        m_session.query(QStringLiteral("SELECT empnum, FingerIndex, FingerPrint FROM tbcFingerPrint ORDER BY empnum, FingerIndex"), {});
    if (!rows.ok())
        return Result::failure(rows.status.description());
    QList<RegisteredImpression> impressions;
    impressions.reserve(rows.value.rowCount());
    for (int row = 0; row < rows.value.rowCount(); ++row)
        impressions << RegisteredImpression{rows.value.value(row, 0).toString().trimmed(), rows.value.value(row, 1).toInt(),
                                            rows.value.value(row, 2).toByteArray()};
    return {impressions, DbStatus::success()};
}

// Replaces all impressions of one finger with the given ones. The arguments are checked before the
// transaction opens; in it, the first failed step ends the work and its status is returned.
DbStatus SqlPayrollAdministration::replaceFinger(const QString &empNum, int finger, const QList<QByteArray> &records)
{
    if (!validFinger(finger))
        return DbStatus::failure(QStringLiteral("Finger %1 is not a finger position (1-10).").arg(finger));
    if (records.isEmpty())
        return DbStatus::failure(QStringLiteral("No impression to register."));
    // The time comes from the database's clock, as an SQL expression in that database's dialect.
    // The default is SQLite's, whose text form is the one dateOf parses.
    QString now = QStringLiteral("datetime('now', 'localtime')");
    if (m_kind == Kind::PostgreSql)
        now = QStringLiteral("LOCALTIMESTAMP(0)");
    else if (m_kind == Kind::SqlServer)
        now = QStringLiteral("SYSDATETIME()");
    return m_session.inTransaction([&]() -> DbStatus {
        // Every read is finished (copied out) before the first write.
        const DbResult<EmployeeCard> employee = fingerEmployee(empNum);
        if (!employee.ok())
            return employee.status;
        if (!employee.value.found)
            return DbStatus::failure(QStringLiteral("Employee %1 is not in the employee masters.").arg(empNum));
        // Counted before the delete, since the audit entry needs the old number and afterwards it
        // would be zero.
        const DbResult<DbRecordSet> previous = m_session.query(
            QStringLiteral("SELECT count(*) FROM tbcFingerPrint WHERE empnum = ? AND FingerIndex = ?"), {empNum, finger});
        if (!previous.ok())
            return previous.status;
        const DbStatus removed =
            m_session.query(QStringLiteral("DELETE FROM tbcFingerPrint WHERE empnum = ? AND FingerIndex = ?"), {empNum, finger})
                .status;
        if (!removed.ok())
            return removed;
        // The time expression is put into the statement text because a bound value would be stored
        // as a plain string, not evaluated.
        const QString insert =
            QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint, RegisteredAt) VALUES (?, ?, ?, %1)")
                .arg(now);
        for (const QByteArray &record : records) {
            const DbStatus inserted = m_session.query(insert, {empNum, finger, record}).status;
            if (!inserted.ok())
                return inserted;
        }
        // The audit trail keeps how many impressions, never the templates themselves.
        const int before = previous.value.value(0, 0).toInt();
        // The audit status is the result of the whole block, so a failed audit entry fails the
        // registration too. Replacing 3 impressions with 4 records 3 before and 4 after; a first
        // registration has an empty before object.
        return writeAudit(QStringLiteral("finger register"), QStringLiteral("%1 finger %2").arg(empNum).arg(finger),
                          empNum,
                          before > 0 ? QJsonObject{{QStringLiteral("finger"), finger}, {QStringLiteral("impressions"), before}}
                                     : QJsonObject(),
                          {{QStringLiteral("finger"), finger}, {QStringLiteral("impressions"), int(records.size())}});
    });
}

// Removes one finger, or all of the employee's fingers when finger is 0, and returns how many
// impressions were stored.
DbResult<int> SqlPayrollAdministration::removeFingers(const QString &empNum, int finger)
{
    if (finger != 0 && !validFinger(finger))
        return DbResult<int>::failure(QStringLiteral("Finger %1 is not a finger position (1-10).").arg(finger));
    // "? = 0" is true for finger 0 and keeps two placeholders in both forms, so the count and the
    // delete can bind the same two values.
    const QString where = finger == 0 ? QStringLiteral("empnum = ? AND ? = 0") : QStringLiteral("empnum = ? AND FingerIndex = ?");
    // Declared outside the block because it is returned after the transaction ends.
    int removed = 0;
    const DbStatus status = m_session.inTransaction([&]() -> DbStatus {
        const DbResult<DbRecordSet> counted =
            m_session.query(QStringLiteral("SELECT count(*) FROM tbcFingerPrint WHERE ") + where, {empNum, finger});
        if (!counted.ok())
            return counted.status;
        removed = counted.value.value(0, 0).toInt();
        const DbStatus deleted =
            m_session.query(QStringLiteral("DELETE FROM tbcFingerPrint WHERE ") + where, {empNum, finger}).status;
        // With nothing to remove, the call succeeds with 0 and leaves no audit entry.
        if (!deleted.ok() || removed == 0)
            return deleted;
        // The audit stores "all" rather than 0 for a full removal, and the after object is empty
        // because nothing remains.
        return writeAudit(QStringLiteral("finger remove"),
                          finger == 0 ? empNum : QStringLiteral("%1 finger %2").arg(empNum).arg(finger), empNum,
                          {{QStringLiteral("finger"), finger == 0 ? QJsonValue(QStringLiteral("all")) : QJsonValue(finger)},
                           {QStringLiteral("impressions"), removed}},
                          {});
    });
    if (!status.ok())
        return DbResult<int>::failure(status.description());
    return {removed, DbStatus::success()};
}

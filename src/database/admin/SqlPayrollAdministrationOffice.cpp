// Employees, departments, terminals and punches as SQL with bound values.
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"
#include "database/admin/AdminSqlValues.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

namespace {

using AdminSqlValues::naiveTime;
using AdminSqlValues::textOf;
using AdminSqlValues::timeText;

// The widths of the server schemas: longer text would be cut or refused there.
constexpr int kNameWidth = 100;
// Compared with the size of the trimmed text, so surrounding blanks do not count against a machine
// number or department code.
constexpr int kCodeWidth = 20;

// Returned by forEachPunchTime when the visitor answers false, so a caller can tell a stopped run
// from a completed one.
const QString kCancelled = QStringLiteral("Cancelled.");

// Turns blank optional text into an invalid QVariant, Qt's form of SQL NULL: "  " becomes NULL and
// " A1 " becomes "A1". Last and first names do not pass through here, so an empty first name is
// bound as empty text.
QVariant nullable(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// Makes a "contains" pattern for LIKE: "50%_A" becomes "%50\%\_a%". The query must lower the
// column's text and name the backslash in its ESCAPE clause, or the pattern does not match as
// meant.
QString likeEscaped(const QString &text)
{
    QString escaped = text;
    // The backslash goes first; done later, it would double the backslashes just put before % and
    // _.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("%"), QLatin1String("\\%"));
    escaped.replace(QLatin1String("_"), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped.toLower() + QLatin1Char('%');
}

// Both days belong to the period, so an equal first and last day is a valid period of one day.
// Validity is tested first, so that the order test and its message deal with real dates only.
DbStatus checkPeriod(const PunchFilter &filter)
{
    if (!filter.from.isValid() || !filter.to.isValid())
        return DbStatus::failure(QStringLiteral("The period needs a first and a last day."));
    if (filter.to < filter.from)
        return DbStatus::failure(QStringLiteral("The period ends (%1) before it starts (%2).")
                                     .arg(filter.to.toString(Qt::ISODate), filter.from.toString(Qt::ISODate)));
    return DbStatus::success();
}

// For queries whose first cell is a count. It does not look at the status, so callers test ok()
// before they call it.
int countOf(const DbResult<DbRecordSet> &result)
{
    return result.value.value(0, 0).toInt();
}

// SQL compares text without its trailing blanks (SQL Server always, padded columns elsewhere);
// the names looked up in memory do the same.
QString employeeKey(QString empNum)
{
    // Only blanks at the end go: "123  " becomes "123", while a leading blank stays. Keys must
    // pass through here both when stored in the hash and when looked up, or a padded number misses
    // its names.
    while (empNum.endsWith(QLatin1Char(' ')))
        empNum.chop(1);
    return empNum;
}

// What the audit trail keeps of an employee: the fields, and of the photo only whether there is
// one and a digest that tells a changed photo apart.
QJsonObject auditValues(const EmployeeRecord &e)
{
    // The values are trimmed like those the add and edit statements bind, so padding read back
    // from a column does not show up as a change.
    QJsonObject values{{QStringLiteral("empnum"), e.empNum.trimmed()},
                       {QStringLiteral("MachineNum"), e.machineNum.trimmed()},
                       {QStringLiteral("Lastname"), e.lastName.trimmed()},
                       {QStringLiteral("Firstname"), e.firstName.trimmed()},
                       {QStringLiteral("MiddleName"), e.middleName.trimmed()},
                       {QStringLiteral("DepartmentCode"), e.departmentCode.trimmed()}};
    // The 16 hex digits kept are the first 8 of the digest's 32 bytes. This looks at the photo
    // bytes and not at hasPhoto, so a record read without its photo is noted as "none".
    values.insert(QStringLiteral("Photo"),
                  e.photo.isEmpty() ? QStringLiteral("none")
                                    : QStringLiteral("sha256:") + QString::fromLatin1(QCryptographicHash::hash(
                                          e.photo, QCryptographicHash::Sha256).toHex().left(16)));
    return values;
}

// Value type of the name table in forEachPunchTime; the employee number is the key there and is
// not repeated here.
struct EmployeeNames
{
    QString lastName;
    QString firstName;
    QString departmentCode;
};

// The employees of the masters whom filter selects, as the given columns of a master row (named
// without table): the payroll master's rows, then the time-keeping master's for numbers the payroll
// master lacks. Appends the bound values to values.
QString selectedMasterRows(const QString &columns, const PunchFilter &filter, QVariantList *values)
{
    // An employee number wins over a department: with both given, the department is ignored.
    // punchQuery differs, as it applies both.
    const QString empNum = filter.empNum.trimmed();
    const QString departmentCode = filter.departmentCode.trimmed();
    QString condition;
    QVariant value;
    if (!empNum.isEmpty()) {
        condition = QStringLiteral("empnum = ?");
        value = empNum;
    } else if (!departmentCode.isEmpty()) {
        condition = QStringLiteral("DepartmentCode = ?");
        value = departmentCode;
    }
    // The column list becomes part of the SQL text, so callers pass fixed names; what the filter
    // holds is bound as values.
    QString command = QStringLiteral("SELECT %1 FROM tbpMaster").arg(columns);
    if (!condition.isEmpty())
        command += QStringLiteral(" WHERE ") + condition;
    // NOT EXISTS looks at the whole payroll master, not just its selected rows. An employee with
    // department A there and B in the time-keeping master is therefore found under A and not under
    // B. It also keeps the two halves from overlapping, so UNION ALL needs no removal of
    // duplicates.
    command += QStringLiteral(" UNION ALL SELECT %1 FROM tbcMaster WHERE NOT EXISTS "
                              "(SELECT 1 FROM tbpMaster pm WHERE pm.empnum = tbcMaster.empnum)").arg(columns);
    // The condition appears once in each half, so its value is bound twice; without a condition
    // nothing is appended. The table prefix works because the condition starts with its column
    // name.
    if (!condition.isEmpty()) {
        command += QStringLiteral(" AND tbcMaster.") + condition;
        *values << value << value;
    }
    return command;
}

// A punch's own columns, in the order punchFrom reads them.
const QString kPunchColumns =
    QStringLiteral("p.id, p.empnum, p.TransDate, p.TransType, p.ControlCode, p.Terminal, p.EntryDate");

// Reads positions 0 to 6 only, so a query may add columns of its own after kPunchColumns, as
// punchQuery does from 7 on.
PunchRecord punchFrom(const QVariantList &row)
{
    PunchRecord p;
    p.id = row.value(0).toLongLong();
    p.empNum = textOf(row.value(1));
    p.transDate = naiveTime(row.value(2));
    p.transType = textOf(row.value(3)).trimmed();
    p.controlCode = textOf(row.value(4));
    p.terminal = textOf(row.value(5));
    p.entryDate = naiveTime(row.value(6));
    return p;
}

} // namespace

// Times are bound as text made by timeText. The embedded database compares that text as it is;
// elsewhere the cast makes it a timestamp. Each place where this is inserted takes a bound value
// of its own.
QString SqlPayrollAdministration::timeParameter() const
{
    return m_kind == DatabaseSettings::Kind::Embedded ? QStringLiteral("?") : QStringLiteral("CAST(? AS timestamp)");
}

// Starts with a blank and belongs after an ORDER BY, since without one it is undefined which rows
// come first. firstRows(51) gives " LIMIT 51" or " OFFSET 0 ROWS FETCH NEXT 51 ROWS ONLY".
QString SqlPayrollAdministration::firstRows(int count) const
{
    if (m_kind == DatabaseSettings::Kind::Embedded)
        return QStringLiteral(" LIMIT %1").arg(count);
    return QStringLiteral(" OFFSET 0 ROWS FETCH NEXT %1 ROWS ONLY").arg(count);
}

// ---- Employees ----

DbResult<QList<EmployeeRecord>> SqlPayrollAdministration::listEmployees(const QString &text, int limit)
{
    // The photo itself is not read, only whether there is one, which keeps a long list light. The
    // left join keeps employees whose department is blank or unknown. Employees found only in the
    // time-keeping master are not listed.
    QString command = QStringLiteral(
        "SELECT m.empnum, m.MachineNum, m.Lastname, m.Firstname, m.MiddleName, m.DepartmentCode, d.Description, "
        "CASE WHEN m.Photo IS NULL THEN 0 ELSE 1 END AS HasPhoto "
        "FROM tbpMaster m LEFT JOIN tbcDepartment d ON d.Code = m.DepartmentCode");
    QVariantList values;
    const QString wanted = text.trimmed();
    if (!wanted.isEmpty()) {
        // The last comparison lets a search such as "cruz, an" find "Cruz, Ana" across both
        // columns. The employee number needs no lower() because checkEmployee admits digits only.
        // Each of the five placeholders gets the same pattern.
        command += QStringLiteral(" WHERE m.empnum LIKE ? ESCAPE '\\' OR lower(m.MachineNum) LIKE ? ESCAPE '\\' "
                                  "OR lower(m.Lastname) LIKE ? ESCAPE '\\' OR lower(m.Firstname) LIKE ? ESCAPE '\\' "
                                  "OR lower(m.Lastname || ', ' || m.Firstname) LIKE ? ESCAPE '\\'");
        const QString pattern = likeEscaped(wanted);
        values = {pattern, pattern, pattern, pattern, pattern};
    }
    // A limit of zero or less is raised to 1, so the clause stays valid.
    command += QStringLiteral(" ORDER BY m.empnum") + firstRows(qMax(1, limit));
    const auto result = m_session.query(command, values);
    if (!result.ok())
        return DbResult<QList<EmployeeRecord>>::failure(result.status.description());
    QList<EmployeeRecord> employees;
    employees.reserve(result.value.rowCount());
    for (const QVariantList &row : result.value.rows()) {
        EmployeeRecord e;
        e.empNum = textOf(row.value(0));
        e.machineNum = textOf(row.value(1));
        e.lastName = textOf(row.value(2));
        e.firstName = textOf(row.value(3));
        e.middleName = textOf(row.value(4));
        e.departmentCode = textOf(row.value(5));
        e.departmentDescription = textOf(row.value(6));
        e.hasPhoto = row.value(7).toInt() != 0;
        employees << e;
    }
    return {employees, DbStatus::success()};
}

// Reads the payroll master only. An employee known just to the time-keeping master fails here
// although checkEmployee accepts the number; editEmployee and removeEmployee allow for that when
// they collect the earlier values.
DbResult<EmployeeRecord> SqlPayrollAdministration::employee(const QString &empNum)
{
    const auto result = m_session.query(
        QStringLiteral("SELECT m.empnum, m.MachineNum, m.Lastname, m.Firstname, m.MiddleName, m.DepartmentCode, "
                       "d.Description, m.Photo FROM tbpMaster m LEFT JOIN tbcDepartment d ON d.Code = m.DepartmentCode "
                       "WHERE m.empnum = ?"),
        {empNum.trimmed()});
    if (!result.ok())
        return DbResult<EmployeeRecord>::failure(result.status.description());
    // No row is still a successful query, so it is turned into a failure here; first() below must
    // not be called on an empty list.
    if (result.value.isEmpty())
        return DbResult<EmployeeRecord>::failure(QStringLiteral("Employee %1 does not exist.").arg(empNum.trimmed()));
    const QVariantList &row = result.value.rows().first();
    EmployeeRecord e;
    e.empNum = textOf(row.value(0));
    e.machineNum = textOf(row.value(1));
    e.lastName = textOf(row.value(2));
    e.firstName = textOf(row.value(3));
    e.middleName = textOf(row.value(4));
    e.departmentCode = textOf(row.value(5));
    e.departmentDescription = textOf(row.value(6));
    e.photo = row.value(7).toByteArray();
    // Derived from the bytes, so a NULL photo and one of zero length both count as no photo.
    e.hasPhoto = !e.photo.isEmpty();
    return {e, DbStatus::success()};
}

// Returns the first rule that is broken, with the checks that need no query up front. addEmployee
// and editEmployee call it inside their transaction, so that the lookups and the writes that rely
// on them belong together.
DbStatus SqlPayrollAdministration::checkEmployee(const EmployeeRecord &e, bool adding)
{
    // Static, so the pattern is compiled once. The number is checked and kept as text: "007"
    // passes and is a different number from "7".
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    const QString empNum = e.empNum.trimmed();
    if (!digits.match(empNum).hasMatch())
        return DbStatus::failure(QStringLiteral("The employee number \"%1\" is not 1 to 10 digits.").arg(empNum));
    if (e.lastName.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("Employee %1 needs a last name.").arg(empNum));
    // Only the last name is required; an empty first or middle name passes this loop.
    for (const QString &name : {e.lastName, e.firstName, e.middleName})
        if (name.trimmed().size() > kNameWidth)
            return DbStatus::failure(QStringLiteral("A name of employee %1 is longer than %2 characters.")
                                         .arg(empNum).arg(kNameWidth));
    if (e.machineNum.trimmed().size() > kCodeWidth || e.departmentCode.trimmed().size() > kCodeWidth)
        return DbStatus::failure(QStringLiteral("The machine number or department code of employee %1 is longer "
                                                "than %2 characters.").arg(empNum).arg(kCodeWidth));

    // A row in either master makes the number known. Adding is thus refused even if only one table
    // holds it, and editing is allowed in the same case.
    const auto known = m_session.query(QStringLiteral("SELECT DepartmentCode FROM tbpMaster WHERE empnum = ? "
                                                      "UNION ALL SELECT DepartmentCode FROM tbcMaster WHERE empnum = ?"),
                                       {empNum, empNum});
    if (!known.ok())
        return known.status;
    if (adding && !known.value.isEmpty())
        return DbStatus::failure(QStringLiteral("Employee %1 exists already.").arg(empNum));
    if (!adding && known.value.isEmpty())
        return DbStatus::failure(QStringLiteral("Employee %1 does not exist.").arg(empNum));

    // Blank machine numbers are stored as NULL and may occur many times, so they skip the test.
    // The query leaves out the employee's own row, so an edit that keeps the machine number does
    // not collide with itself.
    const QString machine = e.machineNum.trimmed();
    if (!machine.isEmpty()) {
        // A kiosk that takes machine numbers must find exactly one employee.
        const auto used = m_session.query(
            QStringLiteral("SELECT count(*) FROM tbpMaster WHERE MachineNum = ? AND empnum <> ?"), {machine, empNum});
        if (!used.ok())
            return used.status;
        if (countOf(used) > 0)
            return DbStatus::failure(QStringLiteral("The machine number %1 belongs to another employee.").arg(machine));
    }

    const QString department = e.departmentCode.trimmed();
    // Lets an edit keep a department code that tbcDepartment no longer holds, so that a name can
    // still be corrected. Giving an employee such a code anew, by adding or by changing it, is
    // refused below.
    const bool unchanged = !adding && textOf(known.value.value(0, 0)) == department;
    if (!department.isEmpty() && !unchanged) {
        const auto exists = m_session.query(QStringLiteral("SELECT count(*) FROM tbcDepartment WHERE Code = ?"),
                                            {department});
        if (!exists.ok())
            return exists.status;
        if (countOf(exists) == 0)
            return DbStatus::failure(QStringLiteral("The department %1 does not exist; add it first.").arg(department));
    }
    return DbStatus::success();
}

// The check, both inserts and the audit entry run in one transaction, and the first status that is
// not ok ends the lambda.
DbStatus SqlPayrollAdministration::addEmployee(const EmployeeRecord &e)
{
    return m_session.inTransaction([&]() -> DbStatus {
        const DbStatus valid = checkEmployee(e, true);
        if (!valid.ok())
            return valid;
        // Both masters get the same row. The table name is inserted as text because SQL cannot
        // bind it; it comes from this fixed list.
        for (const char *table : {"tbpMaster", "tbcMaster"}) {
            // A missing photo is bound as a null that still carries the byte array type, so the
            // driver knows it stands for binary data. The other optional columns use nullable().
            const auto inserted = m_session.query(
                QStringLiteral("INSERT INTO %1 (empnum, MachineNum, Lastname, Firstname, MiddleName, DepartmentCode, "
                               "Photo) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(QLatin1String(table)),
                {e.empNum.trimmed(), nullable(e.machineNum), e.lastName.trimmed(), e.firstName.trimmed(),
                 nullable(e.middleName), nullable(e.departmentCode),
                 e.photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(e.photo)});
            if (!inserted.ok())
                return inserted.status;
        }
        return writeAudit(QStringLiteral("employee add"), e.empNum.trimmed(), e.empNum.trimmed(), {}, auditValues(e));
    });
}

// Overwrites every field, the photo included, so the caller must pass a complete record such as
// employee() returns. A row from listEmployees carries no photo bytes, and saving it would clear
// the stored photo.
DbStatus SqlPayrollAdministration::editEmployee(const EmployeeRecord &e)
{
    return m_session.inTransaction([&]() -> DbStatus {
        const DbStatus valid = checkEmployee(e, false);
        if (!valid.ok())
            return valid;
        // Must be read before the updates, or the audit entry would show the new values on both
        // sides. A failure does not stop the edit: an employee missing from the payroll master
        // gets an empty set of earlier values.
        const auto before = employee(e.empNum);
        // An UPDATE that matches no row is not an error. An employee held by just one master is
        // changed there and is not created in the other.
        for (const char *table : {"tbpMaster", "tbcMaster"}) {
            const auto updated = m_session.query(
                QStringLiteral("UPDATE %1 SET MachineNum = ?, Lastname = ?, Firstname = ?, MiddleName = ?, "
                               "DepartmentCode = ?, Photo = ? WHERE empnum = ?").arg(QLatin1String(table)),
                {nullable(e.machineNum), e.lastName.trimmed(), e.firstName.trimmed(), nullable(e.middleName),
                 nullable(e.departmentCode),
                 e.photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(e.photo),
                 e.empNum.trimmed()});
            if (!updated.ok())
                return updated.status;
        }
        return writeAudit(QStringLiteral("employee edit"), e.empNum.trimmed(), e.empNum.trimmed(),
                          before.ok() ? auditValues(before.value) : QJsonObject(), auditValues(e));
    });
}

// Deletes by number from three tables in one transaction, after reading what the audit entry
// needs.
DbStatus SqlPayrollAdministration::removeEmployee(const QString &empNum)
{
    const QString number = empNum.trimmed();
    return m_session.inTransaction([&]() -> DbStatus {
        // The sum is 2 for an employee in both masters and 1 for one in a single master; only 0 is
        // refused, so a leftover row in one table can still be removed.
        const auto known = m_session.query(QStringLiteral("SELECT (SELECT count(*) FROM tbpMaster WHERE empnum = ?) + "
                                                          "(SELECT count(*) FROM tbcMaster WHERE empnum = ?)"),
                                           {number, number});
        if (!known.ok())
            return known.status;
        if (countOf(known) == 0)
            return DbStatus::failure(QStringLiteral("Employee %1 does not exist.").arg(number));
        // This and the finger count have to precede the deletes, which take away the rows they
        // read.
        const auto before = employee(number);
        const auto fingers = m_session.query(QStringLiteral("SELECT count(*) FROM tbcFingerPrint WHERE empnum = ?"),
                                             {number});
        if (!fingers.ok())
            return fingers.status;
        // Without a payroll row, the audit entry keeps at least the number.
        QJsonObject removedValues = before.ok() ? auditValues(before.value) : QJsonObject{{QStringLiteral("empnum"), number}};
        removedValues.insert(QStringLiteral("fingerRows"), countOf(fingers));
        // The fingers go with the employee; the punches stay for payroll.
        for (const char *table : {"tbcFingerPrint", "tbpMaster", "tbcMaster"}) {
            const auto removed = m_session.query(
                QStringLiteral("DELETE FROM %1 WHERE empnum = ?").arg(QLatin1String(table)), {number});
            if (!removed.ok())
                return removed.status;
        }
        return writeAudit(QStringLiteral("employee remove"), number, number, removedValues, {});
    });
}

// ---- Departments ----

DbResult<QList<DepartmentRecord>> SqlPayrollAdministration::listDepartments()
{
    // The count covers the payroll master only, whereas removeDepartment looks in both masters. A
    // department shown here with 0 employees can therefore still be refused there.
    const auto result = m_session.query(
        QStringLiteral("SELECT d.Code, d.Description, (SELECT count(*) FROM tbpMaster m WHERE m.DepartmentCode = d.Code) "
                       "FROM tbcDepartment d ORDER BY d.Code"),
        {});
    if (!result.ok())
        return DbResult<QList<DepartmentRecord>>::failure(result.status.description());
    // The braces below fill the record in the order its members are declared, so the column order
    // of the SELECT has to follow it.
    QList<DepartmentRecord> departments;
    for (const QVariantList &row : result.value.rows())
        departments << DepartmentRecord{textOf(row.value(0)), textOf(row.value(1)), row.value(2).toInt()};
    return {departments, DbStatus::success()};
}

// The text rules are checked before the transaction opens, the existing code inside it, next to
// the insert that depends on the answer.
DbStatus SqlPayrollAdministration::addDepartment(const QString &code, const QString &description)
{
    // The trimmed code is the one that is measured, looked up, stored and audited, so " HR " and
    // "HR" are the same department.
    const QString c = code.trimmed();
    // Twenty characters pass and 21 are refused.
    if (c.isEmpty() || c.size() > kCodeWidth)
        return DbStatus::failure(QStringLiteral("A department code is 1 to %1 characters.").arg(kCodeWidth));
    if (description.trimmed().isEmpty() || description.trimmed().size() > kNameWidth)
        return DbStatus::failure(QStringLiteral("A department description is 1 to %1 characters.").arg(kNameWidth));
    return m_session.inTransaction([&]() -> DbStatus {
        const auto exists = m_session.query(QStringLiteral("SELECT count(*) FROM tbcDepartment WHERE Code = ?"), {c});
        if (!exists.ok())
            return exists.status;
        if (countOf(exists) > 0)
            return DbStatus::failure(QStringLiteral("The department %1 exists already.").arg(c));
        const auto inserted = m_session.query(
            QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES (?, ?)"), {c, description.trimmed()});
        if (!inserted.ok())
            return inserted.status;
        // The third argument carries the employee number in the employee entries; a department has
        // none, so it stays empty.
        return writeAudit(QStringLiteral("department add"), c, QString(), {},
                          {{QStringLiteral("Code"), c}, {QStringLiteral("Description"), description.trimmed()}});
    });
}

// Changes the description only. Employees refer to a department by its code, so their rows need no
// change.
DbStatus SqlPayrollAdministration::renameDepartment(const QString &code, const QString &description)
{
    if (description.trimmed().isEmpty() || description.trimmed().size() > kNameWidth)
        return DbStatus::failure(QStringLiteral("A department description is 1 to %1 characters.").arg(kNameWidth));
    return m_session.inTransaction([&]() -> DbStatus {
        // Selects the description instead of a count, so one query answers whether the department
        // exists and supplies the old text for the audit entry.
        const auto exists =
            m_session.query(QStringLiteral("SELECT Description FROM tbcDepartment WHERE Code = ?"), {code.trimmed()});
        if (!exists.ok())
            return exists.status;
        if (exists.value.isEmpty())
            return DbStatus::failure(QStringLiteral("The department %1 does not exist.").arg(code.trimmed()));
        const auto updated = m_session.query(QStringLiteral("UPDATE tbcDepartment SET Description = ? WHERE Code = ?"),
                                             {description.trimmed(), code.trimmed()});
        if (!updated.ok())
            return updated.status;
        return writeAudit(QStringLiteral("department rename"), code.trimmed(), QString(),
                          {{QStringLiteral("Description"), textOf(exists.value.value(0, 0))}},
                          {{QStringLiteral("Description"), description.trimmed()}});
    });
}

// Refuses while an employee in either master still carries the code, so that a removal leaves no
// employee pointing to a missing department.
DbStatus SqlPayrollAdministration::removeDepartment(const QString &code)
{
    const QString c = code.trimmed();
    return m_session.inTransaction([&]() -> DbStatus {
        const auto exists = m_session.query(QStringLiteral("SELECT count(*) FROM tbcDepartment WHERE Code = ?"), {c});
        if (!exists.ok())
            return exists.status;
        if (countOf(exists) == 0)
            return DbStatus::failure(QStringLiteral("The department %1 does not exist.").arg(c));
        // UNION drops duplicates, unlike UNION ALL: an employee with this department in both
        // masters counts once, so the number in the message is one of people and not of rows.
        const auto used = m_session.query(
            QStringLiteral("SELECT count(*) FROM (SELECT empnum FROM tbpMaster WHERE DepartmentCode = ? "
                           "UNION SELECT empnum FROM tbcMaster WHERE DepartmentCode = ?) AS used"),
            {c, c});
        if (!used.ok())
            return used.status;
        if (countOf(used) > 0)
            return DbStatus::failure(QStringLiteral("The department %1 is used by %2 employee(s); nothing was removed.")
                                         .arg(c).arg(countOf(used)));
        // Read before the delete, since the audit entry needs the description afterwards.
        const auto before = m_session.query(QStringLiteral("SELECT Description FROM tbcDepartment WHERE Code = ?"), {c});
        if (!before.ok())
            return before.status;
        const auto removed = m_session.query(QStringLiteral("DELETE FROM tbcDepartment WHERE Code = ?"), {c});
        if (!removed.ok())
            return removed.status;
        return writeAudit(QStringLiteral("department remove"), c, QString(),
                          {{QStringLiteral("Code"), c}, {QStringLiteral("Description"), textOf(before.value.value(0, 0))}},
                          {});
    });
}

// ---- Terminals ----

DbResult<QList<TerminalRecord>> SqlPayrollAdministration::listTerminals()
{
    // The column order matches the members of TerminalRecord, which the braces below fill by
    // position.
    const auto result = m_session.query(QStringLiteral("SELECT id, ComputerName, SaveAs FROM tbcTerminal ORDER BY id"), {});
    if (!result.ok())
        return DbResult<QList<TerminalRecord>>::failure(result.status.description());
    QList<TerminalRecord> terminals;
    for (const QVariantList &row : result.value.rows())
        terminals << TerminalRecord{row.value(0).toLongLong(), textOf(row.value(1)), textOf(row.value(2))};
    return {terminals, DbStatus::success()};
}

// Only the host name is required. A blank saveAs is stored as NULL, while the audit entry shows it
// as empty text.
DbStatus SqlPayrollAdministration::addTerminal(const QString &computerName, const QString &saveAs)
{
    if (computerName.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("The host name is empty."));
    return m_session.inTransaction([&]() -> DbStatus {
        const auto inserted = m_session.query(
            QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, ?)"),
            {computerName.trimmed(), nullable(saveAs)});
        if (!inserted.ok())
            return inserted.status;
        return writeAudit(QStringLiteral("terminal add"), computerName.trimmed(), QString(), {},
                          {{QStringLiteral("ComputerName"), computerName.trimmed()},
                           {QStringLiteral("SaveAs"), saveAs.trimmed()}});
    });
}

// Host names are compared without regard to case, so "KIOSK1" also removes "kiosk1".
DbStatus SqlPayrollAdministration::removeTerminal(const QString &computerName)
{
    const QString name = computerName.trimmed();
    return m_session.inTransaction([&]() -> DbStatus {
        // The count uses the same condition as the delete, since more than one row can match; the
        // audit entry keeps it as "rows". The name noted there is the caller's spelling, not the
        // stored one.
        const auto known = m_session.query(
            QStringLiteral("SELECT count(*) FROM tbcTerminal WHERE lower(ComputerName) = lower(?)"), {name});
        if (!known.ok())
            return known.status;
        if (countOf(known) == 0)
            return DbStatus::failure(QStringLiteral("%1 is not a registered terminal.").arg(name));
        const auto removed =
            m_session.query(QStringLiteral("DELETE FROM tbcTerminal WHERE lower(ComputerName) = lower(?)"), {name});
        if (!removed.ok())
            return removed.status;
        return writeAudit(QStringLiteral("terminal remove"), name, QString(),
                          {{QStringLiteral("ComputerName"), name}, {QStringLiteral("rows"), countOf(known)}}, {});
    });
}

// ---- Punches ----

DbResult<QList<PunchRecord>> SqlPayrollAdministration::punchQuery(const PunchFilter &filter,
                                                                  const PunchPageCursor &after, bool newestFirst,
                                                                  int count)
{
    // Placeholder for each time compared below; every use needs its own value, appended in the
    // order the placeholders appear.
    const QString t = timeParameter();
    // kPunchColumns must come first because punchFrom reads by position; the names follow at 7 to
    // 9. The left join keeps punches whose employee has no payroll row.
    QString command = QStringLiteral(
        "SELECT %2, m.Lastname, m.Firstname, m.DepartmentCode FROM tbcHandPunch p "
        "LEFT JOIN tbpMaster m ON m.empnum = p.empnum WHERE p.TransDate >= %1 AND p.TransDate < %1")
                          .arg(t, kPunchColumns);
    // The range includes its start and excludes its end. For the 1st to the 31st it runs from
    // midnight on the 1st to midnight after the 31st, so a punch at 23:59:59 on the last day is
    // included. UTC gives each day a midnight, with no gap from a clock change.
    QVariantList values{timeText(filter.from.startOfDay(Qt::UTC)),
                        timeText(filter.to.addDays(1).startOfDay(Qt::UTC))};
    if (!filter.empNum.trimmed().isEmpty()) {
        command += QStringLiteral(" AND p.empnum = ?");
        values << filter.empNum.trimmed();
    }
    // A condition on the joined table also drops punches without a payroll row, which the left
    // join alone would keep.
    if (!filter.departmentCode.trimmed().isEmpty()) {
        command += QStringLiteral(" AND m.DepartmentCode = ?");
        values << filter.departmentCode.trimmed();
    }
    const QString order = newestFirst ? QStringLiteral("<") : QStringLiteral(">");
    // Continues strictly after the cursor's row. Newest first with a cursor at 08:00 and id 42,
    // this takes punches before 08:00 and those at 08:00 with an id below 42. The id separates
    // punches of the same moment, and punches added meanwhile do not shift the pages as a row
    // offset would.
    if (!after.atStart()) {
        command += QStringLiteral(" AND (p.TransDate %1 %2 OR (p.TransDate = %2 AND p.id %1 ?))").arg(order, t);
        values << timeText(after.transDate) << timeText(after.transDate) << after.id;
    }
    // Time and id must run in the same direction as the comparison above, or pages would skip or
    // repeat rows.
    command += newestFirst ? QStringLiteral(" ORDER BY p.TransDate DESC, p.id DESC")
                           : QStringLiteral(" ORDER BY p.TransDate, p.id");
    // A count of zero or less means no limit.
    if (count > 0)
        command += firstRows(count);
    const auto result = m_session.query(command, values);
    if (!result.ok())
        return DbResult<QList<PunchRecord>>::failure(result.status.description());
    QList<PunchRecord> punches;
    punches.reserve(result.value.rowCount());
    for (const QVariantList &row : result.value.rows()) {
        PunchRecord p = punchFrom(row);
        p.lastName = textOf(row.value(7));
        p.firstName = textOf(row.value(8));
        p.departmentCode = textOf(row.value(9));
        punches << p;
    }
    return {punches, DbStatus::success()};
}

// Returns one page, newest first. To read on, the caller passes the returned next cursor with the
// same filter, as long as hasMore is set.
DbResult<PunchPage> SqlPayrollAdministration::punchPage(const PunchFilter &filter, const PunchPageCursor &cursor,
                                                        int pageSize)
{
    const DbStatus period = checkPeriod(filter);
    if (!period.ok())
        return DbResult<PunchPage>::failure(period.description());
    // Keeps the page between 1 and 10000 rows: 0 becomes 1 and 50000 becomes 10000.
    const int size = qBound(1, pageSize, 10000);
    // One row more than asked tells whether another page follows.
    auto rows = punchQuery(filter, cursor, true, size + 1);
    if (!rows.ok())
        return DbResult<PunchPage>::failure(rows.status.description());
    PunchPage page;
    // With a size of 50, the query asks for 51 rows. If 51 arrive, the last is dropped and opens
    // the next page; with 50 or fewer, this is the last page.
    page.hasMore = rows.value.size() > size;
    if (page.hasMore)
        rows.value.removeLast();
    page.rows = std::move(rows.value);
    // Taken from the last row kept, not from the dropped one: the cursor's comparison is strict,
    // so pointing at the dropped row would lose it.
    if (page.hasMore)
        page.next = PunchPageCursor{page.rows.last().transDate, page.rows.last().id};
    return {page, DbStatus::success()};
}

// Merges two streams into one in order of time: the stored punches without the voided ones, and
// the punches added by corrections. The merge relies on the added list being sorted by time. The
// visitor ends the run by returning false, which yields the "Cancelled." failure.
DbStatus SqlPayrollAdministration::forEachPunchTime(const PunchFilter &filter,
                                                    const std::function<bool(const PunchTime &)> &visit)
{
    const DbStatus period = checkPeriod(filter);
    if (!period.ok())
        return period;
    const QString empNum = filter.empNum.trimmed();
    const QString departmentCode = filter.departmentCode.trimmed();

    // The names come from one read of the masters instead of a join on every punch: a month of a
    // large company is hundreds of thousands of punches but only its employees' rows, and those
    // rows (photos among them) lie far apart in the file.
    QVariantList namesValues;
    const QString namesCommand = selectedMasterRows(
        QStringLiteral("empnum, Lastname, Firstname, DepartmentCode"), filter, &namesValues);
    const auto master = m_session.query(namesCommand, namesValues);
    if (!master.ok())
        return master.status;
    // Holds the selected employees only; a number missing here is either unknown to both masters
    // or outside the filter.
    QHash<QString, EmployeeNames> names;
    names.reserve(master.value.rowCount());
    for (const QVariantList &row : master.value.rows())
        names.insert(employeeKey(textOf(row.value(0))),
                     EmployeeNames{textOf(row.value(1)), textOf(row.value(2)), textOf(row.value(3))});

    // The corrections in effect: few beside the punches, so they are read once and merged in.
    const auto corrections = correctionsInEffect(filter);
    if (!corrections.ok())
        return corrections.status;
    // References into corrections, which therefore has to live as long as the lambdas below.
    const QSet<qint64> &voided = corrections.value.voided;
    const QList<PunchTime> &added = corrections.value.added;
    // Shared by all days and only moves forward, so no added punch is handed over twice.
    qsizetype nextAdded = 0;
    bool cancelled = false;
    // Clears the names when the number is unknown. The row loop reuses one punch object, so the
    // previous employee's names would otherwise stay on it. The result tells whether the employee
    // was found.
    auto withNames = [&](PunchTime &punch) -> bool {
        const auto known = names.constFind(employeeKey(punch.empNum));
        const bool found = known != names.cend();
        punch.lastName = found ? known->lastName : QString();
        punch.firstName = found ? known->firstName : QString();
        punch.departmentCode = found ? known->departmentCode : QString();
        return found;
    };
    // Hands over the added punches that come before `before` (all of them when it is invalid).
    auto visitAddedBefore = [&](const QDateTime &before) -> bool {
        // The comparison is strict, so an added punch at exactly 08:00 comes after a stored one at
        // 08:00.
        while (nextAdded < added.size() && (!before.isValid() || added.at(nextAdded).transDate < before)) {
            // A copy, since withNames writes into it and the list is const.
            PunchTime punch = added.at(nextAdded++);
            // A department's filter takes the employees its names were read for.
            if (!withNames(punch) && !departmentCode.isEmpty())
                continue;
            // The flag is needed besides the return value, because the code after the row loop
            // looks at the flag alone.
            if (!visit(punch)) {
                cancelled = true;
                return false;
            }
        }
        return true;
    };

    // Only what the time sheet reads: every further column is work on each of those punches.
    const QString t = timeParameter();
    QString command =
        QStringLiteral("SELECT p.empnum, p.TransDate, p.TransType, p.id FROM tbcHandPunch p "
                       "WHERE p.TransDate >= %1 AND p.TransDate < %1").arg(t);
    // Kept apart from the day's bounds because the same values are appended again for each day's
    // query.
    QVariantList departmentValues;
    // Puts the employee number before the department, as selectedMasterRows does, so the punches
    // and the names follow the same choice.
    if (!empNum.isEmpty())
        command += QStringLiteral(" AND p.empnum = ?");
    else if (!departmentCode.isEmpty())
        command += QStringLiteral(" AND p.empnum IN (%1)")
                       .arg(selectedMasterRows(QStringLiteral("empnum"), filter, &departmentValues));
    // The merge needs this order: an added punch is handed over as soon as a later stored punch
    // turns up.
    command += QStringLiteral(" ORDER BY p.TransDate, p.id");

    // One employee's punches come at once through their index; everyone's a day at a time, so
    // that memory stays bounded and each query is a plain range scan of the time index.
    const bool oneEmployee = !empNum.isEmpty();
    for (QDate day = filter.from; day <= filter.to; day = day.addDays(1)) {
        // For days 1 to 3, one employee takes a single query over all three days, and the break
        // below ends the loop. Everyone else takes three queries of one day each.
        const QDate last = oneEmployee ? filter.to : day;
        // The bounds come first because their placeholders do; the employee number or the
        // department's values follow.
        QVariantList values{timeText(day.startOfDay(Qt::UTC)), timeText(last.addDays(1).startOfDay(Qt::UTC))};
        if (oneEmployee)
            values << empNum;
        else
            values << departmentValues;
        // One object serves all rows of the query, so each field must be set again for each row.
        PunchTime punch;
        const DbStatus read = m_session.forEachRow(command, values, [&](const QVariantList &row) {
            // Returning true skips the row and goes on reading; false would end the read. The
            // emptiness test spares the id conversion on each row when nothing is voided.
            if (!voided.isEmpty() && voided.contains(row.value(3).toLongLong()))
                return true;
            punch.empNum = textOf(row.value(0));
            punch.transDate = naiveTime(row.value(1));
            // Trimmed because a padded column may return "1" with blanks, which would not equal
            // "1".
            punch.timeIn = textOf(row.value(2)).trimmed() == QLatin1String("1");
            if (!visitAddedBefore(punch.transDate))
                return false;
            // The result is ignored on purpose: the query has already applied the filter, so a
            // stored punch without a master row is still handed over, with empty names.
            withNames(punch);
            cancelled = !visit(punch);
            return !cancelled;
        });
        // An error of the read is reported ahead of a cancellation.
        if (!read.ok())
            return read;
        // Hands over the added punches that follow the last stored one of this range, or that fall
        // on a day without stored punches. Without this call, those at the end of the period would
        // be missed.
        if (!cancelled)
            visitAddedBefore(last.addDays(1).startOfDay(Qt::UTC));
        if (cancelled)
            return DbStatus::failure(kCancelled);
        if (oneEmployee)
            break;
    }
    return DbStatus::success();
}

// Picks employees by number or department alone; the period is neither used nor checked. Employees
// known only to the time-keeping master are included, as in the names of forEachPunchTime. The
// rows come in no set order, and the fields not selected keep their defaults.
DbResult<QList<EmployeeRecord>> SqlPayrollAdministration::selectedEmployees(const PunchFilter &filter)
{
    QVariantList values;
    const QString command =
        selectedMasterRows(QStringLiteral("empnum, Lastname, Firstname, DepartmentCode"), filter, &values);
    QList<EmployeeRecord> employees;
    const DbStatus read = m_session.forEachRow(command, values, [&](const QVariantList &row) {
        EmployeeRecord e;
        e.empNum = textOf(row.value(0));
        e.lastName = textOf(row.value(1));
        e.firstName = textOf(row.value(2));
        e.departmentCode = textOf(row.value(3));
        employees << std::move(e);
        return true;
    });
    if (!read.ok())
        return DbResult<QList<EmployeeRecord>>::failure(read.description());
    return {employees, DbStatus::success()};
}

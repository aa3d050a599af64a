/*
 * Turns the first row found in the master table into what the screen shows. A failed query returns
 * its own status, while a number without a row is a success with found still false, so callers
 * must test the status before they trust found.
 */
#include "kiosk/EmployeeLookup.h"

#include "database/TimeKeepingDatabase.h"
#include "kiosk/SiteRules.h"
#include "platform/PictureLoader.h"

QString EmployeeLookup::displayName(const QVariant &last, const QVariant &first, const QVariant &middle)
{
    QString name = last.toString() + QStringLiteral(", ") + first.toString() + QLatin1Char(' ');
    const QString m = middle.toString();
    // Only the initial is kept: Cruz, Ana and Bell give "Cruz, Ana B.".
    if (!m.isEmpty())
        name += m.left(1) + QLatin1Char('.');
    return name;
}

DbResult<FoundEmployee> EmployeeLookup::LookupEmployee(const QString &E) const
{
    const DbResult<DbRecordSet> found = m_database.lookupEmployee(m_rules.employeeTable, m_rules.employeeKey, E);
    if (!found.ok())
        return {FoundEmployee{}, found.status};
    const DbRecordSet &rows = found.value;
    FoundEmployee employee;
    if (rows.isEmpty())
        return {employee, DbStatus::success()};

    // Further rows, if there are more, are ignored.
    employee.found = true;
    employee.name = displayName(rows.value(0, "Lastname"), rows.value(0, "Firstname"), rows.value(0, "MiddleName"));
    employee.department = rows.value(0, "Department").toString();
    const QVariant photo = rows.value(0, "Photo");
    // A photo that cannot be decoded counts as none: the employee is still found.
    if (!photo.isNull()) {
        const PictureResult picture = PictureLoader::decode(photo.toByteArray());
        if (picture.ok())
            employee.photo = picture.image;
    }
    return {employee, DbStatus::success()};
}

#include "kiosk/EmployeeLookup.h"

#include "database/TimeKeepingDatabase.h"
#include "kiosk/KioskContext.h"
#include "kiosk/StatusLine.h"
#include "platform/PictureLoader.h"
#include "logging/LogCategories.h"

#include <QDebug>

QString EmployeeLookup::displayName(const QVariant &last, const QVariant &first, const QVariant &middle)
{
    QString name = last.toString() + QStringLiteral(", ") + first.toString() + QLatin1Char(' ');
    const QString m = middle.toString();
    if (!m.isEmpty())
        name += m.left(1) + QLatin1Char('.');
    return name;
}

bool EmployeeLookup::LookupEmployee()
{
    KioskScreen &screen = m_context.screen;
    m_context.state.lookupFailed = false;
    m_context.workflow.FormatLogsGrid();

    const QString E = m_context.state.EmployeeNumber.trimmed();
    const DbResult<DbRecordSet> found =
        m_context.services.database.lookupEmployee(m_context.rules.employeeTable, m_context.rules.employeeKey, E);
    if (!found.ok()) {
        qCWarning(lcDatabase).noquote() << "Employee lookup failed:" << found.status.description();
        m_context.state.lookupFailed = true;
        StatusLine(screen.lblInfo).alert(kFault);
        return false;
    }
    const DbRecordSet &rows = found.value;
    if (rows.isEmpty())
        return false;

    screen.lblFileValue(1)->setText(
        displayName(rows.value(0, "Lastname"), rows.value(0, "Firstname"), rows.value(0, "MiddleName")));
    screen.lblFileValue(2)->setText(rows.value(0, "Department").toString());

    const QVariant photo = rows.value(0, "Photo");
    PictureResult picture;
    if (!photo.isNull())
        picture = PictureLoader::decode(photo.toByteArray());
    // A photo that cannot be decoded counts as none: the employee is still found.
    if (photo.isNull() || !picture.ok()) {
        screen.imgPhoto->clearPicture();
        screen.lblImageNotFound->show();
    } else {
        screen.lblImageNotFound->hide();
        screen.imgPhoto->setPicture(picture.image);
    }
    return true;
}

/*
 * Sets up the administration object: session, dialect and host name are fixed at construction, the
 * file's user name may follow.
 */
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"

#include <QSysInfo>

SqlPayrollAdministration::SqlPayrollAdministration(DbSession &session, DatabaseSettings::Kind kind)
    : m_session(session), m_kind(kind), m_computer(QSysInfo::machineHostName())
{
}

void SqlPayrollAdministration::setFileUserName(const QString &name)
{
    m_fileUserName = name.trimmed();
}

#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"

SqlPayrollAdministration::SqlPayrollAdministration(DbSession &session, DatabaseSettings::Kind kind)
    : m_session(session), m_kind(kind)
{
}

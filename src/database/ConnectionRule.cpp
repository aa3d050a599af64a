/*
 * Reads the mode at each call, so a changed mode applies immediately.
 */
#include "database/ConnectionRule.h"

DbSession *ConnectionRule::connection() const
{
    if (m_state->ConnectionMode == QLatin1String("1"))
        return m_state->LoginComponent ? m_state->LoginComponent->sqlConnection() : nullptr;
    return m_state->DbConnection.get();
}

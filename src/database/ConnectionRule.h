#pragma once

#include "database/DbSession.h"
#include "database/LoginComponent.h"

#include <QString>
#include <memory>

// The process-wide connection values that start-up sets and every access reads. Both
// connections come from DatabaseOpener as ReconnectingSessions: a broken one is replaced by a
// fresh one at the access after the one that found it broken, so the rule always hands out
// the same session object.
struct ConnectionState
{
    QString ConnectionMode = QStringLiteral("0");
    std::unique_ptr<DbSession> DbConnection;          // the program's own connection (mode "0")
    std::unique_ptr<::LoginComponent> LoginComponent; // the sign-in component (mode "1")
};

// Picks the connection of every database access, at the moment of the access:
// the login component's connection in connection mode "1", the program's own
// connection in any other mode.
class ConnectionRule
{
public:
    explicit ConnectionRule(const ConnectionState &state) : m_state(&state) {}

    // Null when the chosen side has no connection.
    DbSession *connection() const;

private:
    const ConnectionState *m_state;
};

#pragma once

#include "database/DbSession.h"
#include "database/DbStatus.h"

#include <memory>

// Opens the program's own connection (connection mode "0").
class ConnectionOpener
{
public:
    virtual ~ConnectionOpener() = default;

    // Fails (with a reason meant for the administrator, never containing the password)
    // when the database cannot be reached or is not a PAYROLL database file. The session
    // given reopens itself after a failure that broke it (ReconnectingSession).
    virtual DbResult<std::unique_ptr<DbSession>> open(const QString &server, const QString &user,
                                                         const QString &database, const QString &password) = 0;
};

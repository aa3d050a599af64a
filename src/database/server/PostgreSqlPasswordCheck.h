#pragma once

#include "database/DbStatus.h"

#include <QString>

// Asks a PostgreSQL server over plain TCP how it wants the login to prove
// itself, and hangs up before any password is sent. Used only when a site
// switched encryption off: with TLS, libpq's channel binding refuses weak
// password requests by itself.
namespace PostgreSqlPasswordCheck {

// Success when the server asks for SCRAM-SHA-256 or for nothing (trust,
// certificate). Fails, saying why, when it asks for a cleartext or MD5
// password or a method the kiosk does not speak, when it reports an error
// (its message), or when it does not answer within timeoutMs; *unreachable (when given) tells
// whether it failed because no connection could be made at all.
DbStatus serverAsksSafely(const QString &host, int port, const QString &user, const QString &database, int timeoutMs,
                          bool *unreachable = nullptr);

} // namespace PostgreSqlPasswordCheck

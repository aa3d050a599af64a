#pragma once

#include <QSqlDatabase>
#include <QSqlError>

// Tells a failure that lost the connection (the server ended the session, restarted, went
// away, or a call was given up) from one that left it usable (a procedure's error, a refused
// value): only the first needs a fresh connection.
namespace ServerConnectionLoss {

// True when the driver reports the connection dead, or the failure is one that ends a session.
bool isLost(const QSqlDatabase &db, const QSqlError &error);

} // namespace ServerConnectionLoss

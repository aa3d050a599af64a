#pragma once

#include "database/DbStatus.h"

#include <QSqlDatabase>

// A SQL Server statement stopped by the client's timeout or a cancel ends the
// batch but not a transaction the batch had begun: it stays open on the
// connection, later punches are saved inside it and reported saved, and all
// of them are rolled back when the connection closes. After a failed call
// outside a transaction of the caller, the connection therefore rolls back
// whatever is still open. (Our procedures also set XACT_ABORT, which rolls
// back on a timeout; a site's own procedures may not.)
namespace OpenTransactionRollback {

// The T-SQL that ends any open transaction and does nothing otherwise.
QString statement();

// Runs statement() on db with its own statement timeout; fails with the driver's text.
DbStatus run(const QSqlDatabase &db, int timeoutSeconds);

} // namespace OpenTransactionRollback

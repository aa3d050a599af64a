#include "database/server/OpenTransactionRollback.h"

#include "database/server/ServerErrorText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

namespace OpenTransactionRollback {

namespace {

// The connection may be the one that just timed out: the rollback gets a deadline of its own
// so that a server that stopped answering cannot hold the kiosk twice as long.
void setTimeout(const QSqlDatabase &db, const QSqlQuery &query, int seconds)
{
    const QSqlResult *result = query.result();
    if (db.driverName() != QLatin1String("QODBC") || !result || seconds <= 0)
        return;
    const QVariant handle = result->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(SQLHANDLE)))
        return;
    SQLHANDLE statement = *static_cast<const SQLHANDLE *>(handle.constData());
    if (statement)
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
}

} // namespace

QString statement()
{
    return QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
}

DbStatus run(const QSqlDatabase &db, int timeoutSeconds)
{
    if (!db.isOpen())
        return DbStatus::failure(QStringLiteral("The database connection is not open."));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement()))
        return DbStatus::failure(ServerErrorText::fromError(query.lastError()));
    setTimeout(db, query, timeoutSeconds);
    if (!query.exec())
        return DbStatus::failure(ServerErrorText::fromError(query.lastError()));
    query.finish();
    return DbStatus::success();
}

} // namespace OpenTransactionRollback

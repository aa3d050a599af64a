/*
 * Wraps a callback in a database transaction, turning a failed begin or commit into a failed
 * DbStatus with the driver's text.
 */
#include "dtr-admin/AdminTransaction.h"

#include <QSqlError>

DbStatus inTransaction(QSqlDatabase db, const std::function<DbStatus()> &work)
{
    if (!db.transaction())
        return DbStatus::failure(db.lastError().text());
    const DbStatus status = work();
    if (!status.ok()) {
        // The status of the work is returned whatever the rollback gives, so the caller sees the
        // first cause.
        db.rollback();
        return status;
    }
    if (!db.commit())
        return DbStatus::failure(db.lastError().text());
    return status;
}

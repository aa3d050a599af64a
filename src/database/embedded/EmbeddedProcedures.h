#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QSqlDatabase>
#include <QStringList>

// The bodies of the PAYROLL procedures for the embedded file. Each behaves as
// the server procedure of the same name (sql/postgresql/ holds those): same
// arguments in the same order, same result columns, errors as text.
class EmbeddedProcedures
{
public:
    // The most recent punches that the recent-logs procedure returns: the grid
    // stays fast however many employees punch in the period.
    static constexpr int kRecentLogsLimit = 50;

    EmbeddedProcedures(QSqlDatabase db, QString hostName);

    // Begins a transaction that holds the write lock from its start, waiting for other writers
    // within the busy timeout. Fails with SQLite's text (e.g. "database is locked").
    static DbStatus beginWrite(QSqlDatabase db);

    // Fails for an unknown name, wrong arguments or a database error.
    DbResult<DbRecordSet> call(const QString &name, const QStringList &arguments);

private:
    DbResult<DbRecordSet> searchComputerName();
    DbResult<DbRecordSet> getEmployeeLogs2(const QStringList &arguments);
    DbResult<DbRecordSet> getEmployeeLastHandPunch(const QStringList &arguments);
    DbResult<DbRecordSet> saveHandPunch(const QStringList &arguments);
    DbResult<DbRecordSet> saveHandPunchWithId(const QStringList &arguments);
    DbResult<DbRecordSet> handPunchIdStored(const QStringList &arguments);
    // The save's checks and insert; a null punchId leaves the row without an id (and without a review).
    DbResult<DbRecordSet> storeHandPunch(const QStringList &arguments, const QString &punchId,
                                         const QVariant &clockReview, const QVariant &clockOffset);
    DbResult<DbRecordSet> dtrInqueryInitialized(const QStringList &arguments);
    DbResult<DbRecordSet> dtrInquery(const QStringList &arguments);

    QSqlDatabase m_db;
    QString m_hostName;
};

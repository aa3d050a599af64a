#pragma once

#include "DbSession.h"

#include <QSqlDatabase>
#include <memory>

// A session on the embedded PAYROLL file (SQLite). The procedures' bodies are
// ours (EmbeddedProcedures); the computer is known to them by its host name.
class EmbeddedConnection : public DbSession
{
public:
    ~EmbeddedConnection() override;

    // Opens an existing database file; never creates one. Fails when the file is
    // missing, unreadable or not a database.
    static DbResult<std::unique_ptr<EmbeddedConnection>> open(const QString &path, const QString &hostName);

    // Creates a new file holding the empty schema. Fails when the path exists.
    static DbResult<std::unique_ptr<EmbeddedConnection>> create(const QString &path, const QString &hostName);

    bool isOpen() const override;
    DbResult<DbRecordSet> callProcedure(const QString &name, const QStringList &arguments) override;
    DbStatus executeProcedure(const QString &name, const QStringList &arguments) override;
    DbResult<DbRecordSet> query(const QString &commandText, const QVariantList &values) override;
    QString serverTimeQuery() const override;
    DbStatus inTransaction(const std::function<DbStatus()> &work) override;
    bool serverClockIsLocal() const override { return true; }

    // For the administration tool: the underlying database (transactions, bulk work).
    QSqlDatabase database() const;
    const QString &hostName() const { return m_hostName; }

private:
    EmbeddedConnection(QString connectionName, QString hostName);
    static DbResult<std::unique_ptr<EmbeddedConnection>> connect(const QString &path, const QString &hostName);

    QString m_connectionName;
    QString m_hostName;
};

#pragma once

#include "database/DbSession.h"
#include "database/embedded/EmbeddedCheckpointer.h"
#include "database/embedded/EmbeddedFileIdentity.h"

#include <QSqlDatabase>
#include <memory>

// A session on the embedded PAYROLL file (SQLite). The procedures' bodies are
// ours (EmbeddedProcedures); the computer is known to them by its host name.
// Every access first checks that the file at the path is still the file that was
// opened: once it was deleted, moved or replaced, the access fails, the session
// closes (isOpen() false) and writes nothing more into a file nobody will see. Its write-ahead log
// and the log's index beside the path are then put into the file that left (a checkpoint) and
// removed, so that the file now at the path is never read with them. Checkpoints run in the
// background (EmbeddedCheckpointer), never in the commit of a punch.
class EmbeddedConnection : public DbSession
{
public:
    ~EmbeddedConnection() override;

    // Opens an existing database file; never creates one. Fails when the file is
    // missing, unreadable or not a database.
    static DbResult<std::unique_ptr<EmbeddedConnection>> open(const QString &path, const QString &hostName);

    // Creates a new file holding the empty schema. Fails when the path exists.
    static DbResult<std::unique_ptr<EmbeddedConnection>> create(const QString &path, const QString &hostName);

    // False once closed, or once the file at the path was found to be another file (or none).
    bool isOpen() const override;
    DbResult<DbRecordSet> callProcedure(const QString &name, const QStringList &arguments) override;
    DbStatus executeProcedure(const QString &name, const QStringList &arguments) override;
    DbResult<DbRecordSet> query(const QString &commandText, const QVariantList &values) override;
    DbStatus forEachRow(const QString &commandText, const QVariantList &values,
                        const std::function<bool(const QVariantList &row)> &visit) override;
    QString serverTimeQuery() const override;
    DbStatus inTransaction(const std::function<DbStatus()> &work) override;
    bool serverClockIsLocal() const override { return true; }

    // For the administration tool: the underlying database (transactions, bulk work).
    QSqlDatabase database() const;
    const QString &hostName() const { return m_hostName; }

private:
    EmbeddedConnection(QString connectionName, QString path, QString hostName);
    static DbResult<std::unique_ptr<EmbeddedConnection>> connect(const QString &path, const QString &hostName);
    // Fails, closing the session, when the file at the path is no longer the opened one.
    DbStatus checkFile();
    // Notes the log and its index that the connection uses, once it has them open.
    void noteLogFiles();
    // The file at the path is another one: the log and index at the path are this session's, not its.
    void leavePath();

    QString m_connectionName;
    QString m_path;
    QString m_hostName;
    EmbeddedFileIdentity m_file; // the file that was opened
    EmbeddedFileIdentity m_log;  // its write-ahead log (-wal) and the log's index (-shm)
    EmbeddedFileIdentity m_logIndex;
    std::unique_ptr<EmbeddedCheckpointer> m_checkpointer;
    bool m_fileGone = false;
};

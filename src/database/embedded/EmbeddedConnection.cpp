#include "database/embedded/EmbeddedConnection.h"

#include "database/embedded/EmbeddedProcedures.h"
#include "database/embedded/EmbeddedSchema.h"
#include "database/schema/SchemaUpgrade.h"
#include "database/OwnerOnlyFile.h"
#include "database/SqlResultReader.h"

#include <QAtomicInt>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kLogSuffix = QStringLiteral("-wal");
const QString kLogIndexSuffix = QStringLiteral("-shm");

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("dtr-embedded-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}
// Prepares the command on q (forward only), binds the values in order and runs it.
DbStatus execute(QSqlQuery &q, const QString &commandText, const QVariantList &values)
{
    q.setForwardOnly(true);
    if (!q.prepare(commandText))
        return DbStatus::failure(errorText(q.lastError()));
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec())
        return DbStatus::failure(errorText(q.lastError()));
    return DbStatus::success();
}

} // namespace

EmbeddedConnection::EmbeddedConnection(QString connectionName, QString path, QString hostName)
    : m_connectionName(std::move(connectionName)), m_path(std::move(path)), m_hostName(std::move(hostName))
{
}

EmbeddedConnection::~EmbeddedConnection()
{
    // Its connection closes first: the session's own, closing last, puts the log into the file.
    m_checkpointer.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

DbResult<std::unique_ptr<EmbeddedConnection>> EmbeddedConnection::connect(const QString &path,
                                                                          const QString &hostName)
{
    using Result = DbResult<std::unique_ptr<EmbeddedConnection>>;
    const QString name = nextConnectionName();
    std::unique_ptr<EmbeddedConnection> connection(new EmbeddedConnection(name, path, hostName));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return Result::failure(errorText(db.lastError()));
        // SQLite opens any file lazily; reading the schema tells a database from other bytes.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return Result::failure(errorText(probe.lastError()));
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Checkpoints are the checkpointer's, outside any save (see EmbeddedCheckpointer).
        pragma.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    }
    connection->m_file = EmbeddedFileIdentity::of(path);
    if (!connection->m_file.isValid())
        return Result::failure(QStringLiteral("The database file %1 does not exist.").arg(path));
    connection->noteLogFiles();
    connection->m_checkpointer = std::make_unique<EmbeddedCheckpointer>(path, connection->m_file);
    return Result{std::move(connection), DbStatus::success()};
}

DbResult<std::unique_ptr<EmbeddedConnection>> EmbeddedConnection::open(const QString &path, const QString &hostName)
{
    using Result = DbResult<std::unique_ptr<EmbeddedConnection>>;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Result::failure(QStringLiteral("The database file %1 does not exist.").arg(path));
    if (!info.isFile() || !info.isReadable())
        return Result::failure(QStringLiteral("The database file %1 cannot be read.").arg(path));
    return connect(path, hostName);
}

DbResult<std::unique_ptr<EmbeddedConnection>> EmbeddedConnection::create(const QString &path, const QString &hostName)
{
    using Result = DbResult<std::unique_ptr<EmbeddedConnection>>;
    if (QFileInfo::exists(path))
        return Result::failure(QStringLiteral("%1 already exists.").arg(path));
    // Fingerprints and photos: made owner-only before SQLite writes a byte (its journals copy the mode).
    QString error;
    if (!OwnerOnlyFile::createEmpty(path, &error))
        return Result::failure(error);
    Result result = connect(path, hostName);
    if (!result.ok())
        return result;
    QSqlDatabase db = result.value->database();
    for (const QString &statement : EmbeddedSchema::statements()) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            return Result::failure(errorText(q.lastError()));
    }
    result.value->noteLogFiles(); // the schema switched the new file to a write-ahead log
    // The base schema is version 1; every later step brings the new file to the newest version.
    EmbeddedConnection &made = *result.value;
    SchemaUpgrade steps(made, DatabaseSettings::Kind::Embedded, SchemaUpgrade::throughQuery(made),
                        SchemaUpgrade::localUser(hostName));
    const DbStatus newest = made.inTransaction([&] { return steps.completeNewDatabase(); });
    if (!newest.ok())
        return Result::failure(newest.description());
    return result;
}

QSqlDatabase EmbeddedConnection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool EmbeddedConnection::isOpen() const
{
    return !m_fileGone && database().isOpen();
}

DbStatus EmbeddedConnection::checkFile()
{
    if (!m_fileGone && EmbeddedFileIdentity::of(m_path).sameFileAs(m_file))
        return DbStatus::success();
    if (!m_fileGone) {
        m_fileGone = true;
        leavePath();
    }
    return DbStatus::failure(
        QStringLiteral("The database file %1 was deleted, moved or replaced while it was open.").arg(m_path));
}

void EmbeddedConnection::noteLogFiles()
{
    m_log = EmbeddedFileIdentity::of(m_path + kLogSuffix);
    m_logIndex = EmbeddedFileIdentity::of(m_path + kLogIndexSuffix);
}

void EmbeddedConnection::leavePath()
{
    m_checkpointer.reset();
    QSqlDatabase db = database();
    if (db.isOpen()) {
        // SQLite itself neither checkpoints nor removes the log of a file that left its path. The
        // log's last commits belong to the file that left (it may live on under another name): a
        // TRUNCATE checkpoint writes them into it through the open file and empties the log, so
        // that whoever opens the path before the removal below finds an empty log.
        QSqlQuery rollback(db);
        rollback.exec(QStringLiteral("ROLLBACK"));
        QSqlQuery checkpoint(db);
        if (!checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
            qWarning().noquote() << QStringLiteral("Checkpoint of the file that left %1 failed: %2")
                                        .arg(m_path, errorText(checkpoint.lastError()));
        checkpoint.finish();
        db.close();
    }
    // The log and index at the path are removed only when they are this session's: a file put at
    // the path together with its own log keeps it.
    const std::pair<QString, EmbeddedFileIdentity> ours[] = {{kLogIndexSuffix, m_logIndex}, {kLogSuffix, m_log}};
    for (const auto &[suffix, identity] : ours) {
        const QString side = m_path + suffix;
        if (EmbeddedFileIdentity::of(side).sameFileAs(identity) && !QFile::remove(side))
            qWarning().noquote() << QStringLiteral("Cannot remove %1, which belongs to the file that left %2.")
                                        .arg(side, m_path);
    }
}

DbResult<DbRecordSet> EmbeddedConnection::callProcedure(const QString &name, const QStringList &arguments)
{
    DbStatus file = checkFile();
    if (!file.ok())
        return {DbRecordSet(), file};
    EmbeddedProcedures procedures(database(), m_hostName);
    DbResult<DbRecordSet> result = procedures.call(name, arguments);
    // A file replaced while the procedure ran may have taken its write: not reported as done.
    file = checkFile();
    if (!file.ok())
        return {DbRecordSet(), file};
    return result;
}

DbStatus EmbeddedConnection::executeProcedure(const QString &name, const QStringList &arguments)
{
    return callProcedure(name, arguments).status;
}

DbResult<DbRecordSet> EmbeddedConnection::query(const QString &commandText, const QVariantList &values)
{
    DbStatus file = checkFile();
    if (!file.ok())
        return {DbRecordSet(), file};
    DbRecordSet rows;
    {
        QSqlQuery q(database());
        const DbStatus ran = execute(q, commandText, values);
        if (!ran.ok())
            return {DbRecordSet(), ran};
        rows = readRecordSet(q);
    }
    file = checkFile();
    if (!file.ok())
        return {DbRecordSet(), file};
    return {rows, DbStatus::success()};
}

DbStatus EmbeddedConnection::forEachRow(const QString &commandText, const QVariantList &values,
                                       const std::function<bool(const QVariantList &row)> &visit)
{
    DbStatus file = checkFile();
    if (!file.ok())
        return file;
    {
        QSqlQuery q(database());
        const DbStatus ran = execute(q, commandText, values);
        if (!ran.ok())
            return ran;
        const int columns = q.record().count();
        QVariantList row(columns);
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                row[i] = q.isNull(i) ? QVariant() : q.value(i);
            if (!visit(row))
                break;
        }
        if (q.lastError().isValid())
            return DbStatus::failure(errorText(q.lastError()));
    }
    // As for query(): rows read from a file replaced meanwhile are not reported as read.
    return checkFile();
}

QString EmbeddedConnection::serverTimeQuery() const
{
    return QStringLiteral("SELECT datetime('now', 'localtime') AS ServerDateTime");
}

DbStatus EmbeddedConnection::inTransaction(const std::function<DbStatus()> &work)
{
    const DbStatus file = checkFile();
    if (!file.ok())
        return file;
    QSqlDatabase db = database();
    // Taking the write lock at the start lets the transaction wait for other writers (the busy
    // timeout); a deferred one that reads first is refused at its first write instead.
    const DbStatus begun = EmbeddedProcedures::beginWrite(db);
    if (!begun.ok())
        return begun;
    DbStatus status = work();
    if (status.ok())
        status = checkFile();
    if (!status.ok()) {
        db.rollback();
        return status;
    }
    if (!db.commit()) {
        const QString text = errorText(db.lastError());
        db.rollback();
        return DbStatus::failure(text);
    }
    return status;
}

#include "database/embedded/EmbeddedBackup.h"

#include "database/embedded/EmbeddedConnection.h"
#include "database/embedded/EmbeddedFileIdentity.h"
#include "database/OwnerOnlyFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

namespace {

// The tables a PAYROLL file has from its first version on.
const char *const kPayrollTables[] = {"tbcDepartment", "tbpMaster", "tbcMaster", "tbcFingerPrint",
                                      "tbcTerminal", "tbcHandPunch", "tbcDTRInquery"};

// How long a backup step waits, in all, for a lock that other connections hold (each try also
// waits the connection's own busy timeout).
constexpr int kLockPatienceMs = 30000;

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString errorOf(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A database file opened by this code alone, closed when it goes.
class OwnFile
{
public:
    OwnFile(const QString &path, int flags)
    {
        m_status = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_status == SQLITE_OK)
            sqlite3_busy_timeout(m_db, 5000);
    }
    ~OwnFile() { sqlite3_close_v2(m_db); }
    OwnFile(const OwnFile &) = delete;
    OwnFile &operator=(const OwnFile &) = delete;

    sqlite3 *handle() const { return m_db; }
    bool ok() const { return m_status == SQLITE_OK; }
    QString error() const { return m_db ? errorOf(m_db) : QString::fromUtf8(sqlite3_errstr(m_status)); }

private:
    sqlite3 *m_db = nullptr;
    int m_status = SQLITE_OK;
};

// The first column of every row of sql (no values to bind); fails with SQLite's text.
DbResult<QStringList> firstColumn(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return DbResult<QStringList>::failure(errorOf(db));
    QStringList values;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        return DbResult<QStringList>::failure(errorOf(db));
    return {values, DbStatus::success()};
}

// Copies source's main database into destination's in one step (so the source is read as of one
// moment), trying again while another connection holds a lock it needs.
DbStatus copyDatabase(sqlite3 *destination, sqlite3 *source)
{
    sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        return DbStatus::failure(errorOf(destination));
    const QDeadlineTimer patience(kLockPatienceMs);
    int step = SQLITE_OK;
    while ((step = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || step == SQLITE_LOCKED) {
        if (patience.hasExpired())
            break;
        QThread::msleep(100);
    }
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        return DbStatus::failure(QString::fromUtf8(sqlite3_errstr(step)));
    return DbStatus::success();
}

// The file that live has open is still at its path (the access checks it).
DbStatus stillThere(EmbeddedConnection &live)
{
    return live.query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}).status;
}

// Refuses a file that is not a sound PAYROLL database, naming what is wrong.
DbStatus checkPayrollFile(sqlite3 *db, const QString &path)
{
    const auto integrity = firstColumn(db, "PRAGMA integrity_check(20)");
    if (!integrity.ok())
        return DbStatus::failure(QStringLiteral("%1 cannot be read as a database: %2").arg(path, integrity.status.description()));
    if (integrity.value != QStringList{QStringLiteral("ok")})
        return DbStatus::failure(QStringLiteral("%1 is damaged (its integrity check says: %2).")
                                     .arg(path, integrity.value.join(QStringLiteral("; "))));
    const auto tables = firstColumn(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables.ok())
        return tables.status;
    for (const char *table : kPayrollTables)
        if (!tables.value.contains(QLatin1String(table)))
            return DbStatus::failure(QStringLiteral("%1 is not a PAYROLL database (it has no table %2).")
                                         .arg(path, QLatin1String(table)));
    return DbStatus::success();
}

} // namespace

DbStatus EmbeddedBackup::copyTo(EmbeddedConnection &live, const QString &target)
{
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return DbStatus::failure(QStringLiteral("%1 already exists; nothing was written.").arg(target));
    const QFileInfo targetInfo(target);
    if (!targetInfo.dir().exists())
        return DbStatus::failure(QStringLiteral("The folder %1 does not exist.").arg(targetInfo.dir().path()));
    DbStatus status = stillThere(live);
    if (!status.ok())
        return status;
    sqlite3 *source = handleOf(live.database());
    if (!source)
        return DbStatus::failure(QStringLiteral("The database is not an SQLite file."));

    // Written under another name and moved into place once complete: a backup cut short is never
    // at the name a site restores from.
    const QString partial = target + QStringLiteral(".partial-%1").arg(QCoreApplication::applicationPid());
    QString error;
    if (!OwnerOnlyFile::createEmpty(partial, &error))
        return DbStatus::failure(error);
    {
        OwnFile copy(partial, SQLITE_OPEN_READWRITE);
        status = copy.ok() ? copyDatabase(copy.handle(), source) : DbStatus::failure(copy.error());
        if (!status.ok())
            status = DbStatus::failure(QStringLiteral("Cannot write the backup %1: %2").arg(target, status.description()));
    }
    if (status.ok())
        status = stillThere(live); // a file replaced meanwhile was not the live database
    if (status.ok() && !QFile::rename(partial, target))
        status = DbStatus::failure(QStringLiteral("Cannot move the backup to %1.").arg(target));
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(partial + suffix);
    return status;
}

DbStatus EmbeddedBackup::restoreFrom(EmbeddedConnection &live, const QString &source)
{
    const QFileInfo info(source);
    if (!info.exists())
        return DbStatus::failure(QStringLiteral("%1 does not exist.").arg(source));
    if (!info.isFile())
        return DbStatus::failure(QStringLiteral("%1: not a regular file.").arg(source));
    const QString livePath = live.database().databaseName();
    if (EmbeddedFileIdentity::of(source).sameFileAs(EmbeddedFileIdentity::of(livePath)))
        return DbStatus::failure(QStringLiteral("%1 is the live database itself.").arg(source));
    sqlite3 *destination = handleOf(live.database());
    if (!destination)
        return DbStatus::failure(QStringLiteral("The database is not an SQLite file."));

    // Read only: a backup is never changed by restoring it.
    OwnFile backup(source, SQLITE_OPEN_READONLY);
    if (!backup.ok())
        return DbStatus::failure(QStringLiteral("Cannot open %1: %2").arg(source, backup.error()));
    // Checked whole before the live database is touched.
    DbStatus status = checkPayrollFile(backup.handle(), source);
    if (!status.ok())
        return status;
    // A write-ahead log keeps its page size: the backup must have the live file's.
    const auto backupPageSize = firstColumn(backup.handle(), "PRAGMA page_size");
    const auto livePageSize = firstColumn(destination, "PRAGMA page_size");
    if (!backupPageSize.ok() || !livePageSize.ok())
        return DbStatus::failure(backupPageSize.ok() ? livePageSize.status.description() : backupPageSize.status.description());
    if (backupPageSize.value != livePageSize.value)
        return DbStatus::failure(QStringLiteral("%1 has pages of %2 bytes, the live database of %3: stop every kiosk "
                                                "and program using the database before restoring it another way.")
                                     .arg(source, backupPageSize.value.value(0), livePageSize.value.value(0)));

    status = stillThere(live);
    if (!status.ok())
        return status;
    status = copyDatabase(destination, backup.handle());
    if (!status.ok())
        return DbStatus::failure(QStringLiteral("Cannot restore %1; the database was not changed: %2")
                                     .arg(source, status.description()));
    // Into the file now rather than at the next interval. PASSIVE: a stronger checkpoint would keep
    // the kiosks' saves waiting while it copies the whole file once more.
    QSqlQuery checkpoint(live.database());
    checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    checkpoint.finish();
    return stillThere(live);
}

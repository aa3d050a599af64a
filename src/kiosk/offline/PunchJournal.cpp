/*
 * Stores punches in one SQLite table, with each PunchJournal owning a named Qt connection that its
 * methods look up again by name. open() prepares the file, its permissions, the sync mode and the
 * table before any other method can run. A row starts as pending and then is either deleted or
 * turned to refused, while its sequence number fixes the order in which rows are read. Failures
 * come back as a DbStatus or DbResult with the error text, and changes of several steps are rolled
 * back as a whole.
 */
#include "kiosk/offline/PunchJournal.h"
#include "kiosk/offline/LocalStatement.h"

#include "database/OwnerOnlyFile.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// "DTR1": tells a journal from any other SQLite file.
constexpr int kApplicationId = 0x44545231;
// Written to the file's user_version by open().
constexpr int kFormat = 1;

// Qt replaces an existing connection when a name is added twice, so each journal needs its own.
// The counter is atomic because journals are opened on more than one thread.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("dtr-journal-%1").arg(counter.fetchAndAddRelaxed(1));
}

using LocalStatement::errorText;
using LocalStatement::run;

// For statements whose rows nobody reads: the query is local, so it is finished when this returns.
DbStatus run(QSqlDatabase db, const QString &text, const QVariantList &values = {})
{
    QSqlQuery q(db);
    return run(q, text, values);
}

// readPunch() reads these by position, so a change in the order here needs the same change there.
const QString kColumns = QStringLiteral("sequence, punchId, empNum, dateTime, transType, controlCode, terminal, "
                                        "madeAt, beforeClockSync, state, refusal, attempts");

// The query must stand on a row selected with kColumns.
JournalPunch readPunch(const QSqlQuery &q)
{
    JournalPunch p;
    p.sequence = q.value(0).toLongLong();
    p.punch.punchId = q.value(1).toString();
    p.punch.empNum = q.value(2).toString();
    p.punch.dateTime = q.value(3).toString();
    p.punch.transType = q.value(4).toString();
    p.punch.controlCode = q.value(5).toString();
    p.punch.terminal = q.value(6).toString();
    // The same format that append() writes, so the milliseconds survive the round trip.
    p.madeAt = QDateTime::fromString(q.value(7).toString(), Qt::ISODateWithMs);
    p.beforeClockSync = q.value(8).toInt() != 0;
    // The table's CHECK allows just the two words, so what is not refused is pending. The refusal
    // column is NULL until then and reads as an empty string.
    p.state = q.value(9).toString() == QLatin1String("refused") ? JournalPunch::State::Refused
                                                                 : JournalPunch::State::Pending;
    p.refusal = q.value(10).toString();
    p.attempts = q.value(11).toInt();
    return p;
}

// Moves the file and its SQLite companions aside under a name no file has; never overwrites.
QString setFileAside(const QString &path, QString *error)
{
    // The caller must have closed its connection to the file first. An empty return means failure,
    // with the reason in *error, which must not be null.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    // A second file set aside within the same second gets the ending -2, the next one -3.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
    // QFile::rename refuses an existing target, so even a name taken since the check above is not
    // overwritten.
    if (!QFile::rename(path, aside)) {
        *error = QStringLiteral("it could not be renamed to %1").arg(aside);
        return QString();
    }
    // The companions go along: a log left at the path would be read with the next file there.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, aside + suffix);
    return aside;
}

// Why the open file is no sound journal; empty when it is one (or a new, empty file).
QString integrityFault(QSqlDatabase db)
{
    // quick_check leaves out the comparison of indexes with their tables, which makes it faster
    // than integrity_check. A sound file answers with the single row "ok"; otherwise the first row
    // describes the damage and becomes the fault.
    QSqlQuery check(db);
    if (!run(check, QStringLiteral("PRAGMA quick_check")).ok() || !check.next())
        return errorText(check.lastError());
    if (check.value(0).toString() != QLatin1String("ok"))
        return check.value(0).toString();
    // Ends the statement so that it holds no read lock on the file while the next ones run.
    check.finish();
    QSqlQuery id(db);
    if (!run(id, QStringLiteral("PRAGMA application_id")).ok() || !id.next())
        return errorText(id.lastError());
    const int found = id.value(0).toInt();
    id.finish();
    QSqlQuery tables(db);
    if (!run(tables, QStringLiteral("SELECT count(*) FROM sqlite_master")).ok() || !tables.next())
        return errorText(tables.lastError());
    // A new file has application id 0 and no tables, and passes. A file with id 0 and three tables
    // belongs to something else and is a fault.
    if (found != kApplicationId && tables.value(0).toInt() != 0)
        return QStringLiteral("it is not a punch journal");
    return QString();
}

} // namespace

PunchJournal::PunchJournal(QString connectionName, QString path, int capacity)
    : m_connectionName(std::move(connectionName)), m_path(std::move(path)), m_capacity(capacity)
{
}

// Also runs when open() gives up halfway, so a failed open leaves no connection registered.
PunchJournal::~PunchJournal()
{
    {
        // The inner block ends this handle's life before removeDatabase(), which warns and breaks
        // the connection's queries if a handle is still in use. The false keeps the lookup from
        // opening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

DbResult<std::unique_ptr<PunchJournal>> PunchJournal::open(const QString &path, int capacity, bool checkIntegrity,
                                                           QString *setAside)
{
    using Result = DbResult<std::unique_ptr<PunchJournal>>;
    const QFileInfo info(path);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(info.absolutePath()))
        return Result::failure(QStringLiteral("The kiosk's state folder %1 cannot be created.").arg(info.absolutePath()));
    QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString error;
    // Created before SQLite sees the path, so SQLite does not make the file itself with the
    // process's default permissions.
    if (!info.exists() && !OwnerOnlyFile::createEmpty(path, &error))
        return Result::failure(QStringLiteral("The punch journal %1 cannot be created: %2").arg(path, error));
    // Applied to an existing file as well, whose permissions may have been widened since.
    if (!OwnerOnlyFile::restrictToOwner(path, &error))
        return Result::failure(QStringLiteral("The punch journal %1 cannot be made owner-only: %2").arg(path, error));

    std::unique_ptr<PunchJournal> journal(new PunchJournal(nextConnectionName(), path, capacity));
    // Declared after the journal, so on each early return this handle is destroyed first and the
    // journal's destructor can remove the connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), journal->m_connectionName);
    db.setDatabaseName(path);
    // The window and the forwarder use the same file through separate connections. One that meets
    // the other's lock waits up to 5000 ms before its statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return Result::failure(QStringLiteral("The punch journal %1 cannot be opened: %2").arg(path, errorText(db.lastError())));

    if (checkIntegrity) {
        // A file of ours, sound: anything else is kept aside for the office and a new journal begun.
        const QString fault = integrityFault(db);
        if (!fault.isEmpty()) {
            // The order matters: close the file, drop this handle, then destroy the journal, which
            // removes the connection. Only then is the file renamed, with nothing of ours still
            // holding it.
            db.close();
            db = QSqlDatabase();
            journal.reset();
            QString moveError;
            const QString aside = setFileAside(path, &moveError);
            if (aside.isEmpty())
                return Result::failure(QStringLiteral("The punch journal %1 is damaged (%2) and %3; it was left as it is.")
                                           .arg(path, fault, moveError));
            if (setAside)
                *setAside = QStringLiteral("The punch journal %1 is damaged (%2): it was kept aside as %3 and a new "
                                           "journal begun. Punches in it were not forwarded.")
                                .arg(path, fault, aside);
            // The path is free now, so this call creates a new file. Passing false means it cannot
            // come back here, and the recursion is one level deep.
            return open(path, capacity, false, nullptr);
        }
    }

    // A punch is on the disk before it is sent: every commit is synced (write-ahead log, FULL).
    for (const QString &pragma : {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL")}) {
        // The WAL mode is stored in the file and lets reading go on during a write. The
        // synchronous setting belongs to this connection alone and has to be set at each open.
        const DbStatus set = run(db, pragma);
        if (!set.ok())
            return Result::failure(QStringLiteral("The punch journal %1: %2").arg(path, set.description()));
    }
    // AUTOINCREMENT keeps a sequence number from being used twice: after punches 1 to 5 are
    // forwarded and deleted the next is 6, where a plain key would start at 1 again. UNIQUE makes
    // a second append of the same punchId fail.
    const DbStatus made = run(db, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS punch ("
        " sequence INTEGER PRIMARY KEY AUTOINCREMENT,"
        " punchId TEXT NOT NULL UNIQUE,"
        " empNum TEXT NOT NULL, dateTime TEXT NOT NULL, transType TEXT NOT NULL,"
        " controlCode TEXT NOT NULL, terminal TEXT NOT NULL,"
        " madeAt TEXT NOT NULL,"
        " beforeClockSync INTEGER NOT NULL DEFAULT 0,"
        " state TEXT NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'refused')),"
        " refusal TEXT,"
        " attempts INTEGER NOT NULL DEFAULT 0)"));
    if (!made.ok())
        return Result::failure(QStringLiteral("The punch journal %1: %2").arg(path, made.description()));
    // Lets newestPendingOf() go straight to one employee's rows in sequence order.
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_punch_empNum ON punch (empNum, sequence)"));
    run(db, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
    run(db, QStringLiteral("PRAGMA user_version = %1").arg(kFormat));
    // SQLite makes its companions with the file's mode; the log is made owner-only all the same.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(path + suffix))
            OwnerOnlyFile::restrictToOwner(path + suffix, nullptr);
    return Result{std::move(journal), DbStatus::success()};
}

DbStatus PunchJournal::append(const JournalPunch &punch)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // The count and the insert share one transaction, so a punch is either kept whole or not at
    // all.
    if (!db.transaction())
        return DbStatus::failure(errorText(db.lastError()));
    QSqlQuery count(db);
    DbStatus status = run(count, QStringLiteral("SELECT count(*) FROM punch"));
    // Pending and refused rows both count. With a capacity of 20000, a count of 19999 still lets
    // the punch in and 20000 gives kFull.
    if (status.ok() && count.next() && count.value(0).toInt() >= m_capacity)
        status = DbStatus::failure(kFull);
    // The read must be over before the transaction is committed or rolled back.
    count.finish();
    // state, refusal and attempts are left to the table's defaults, so the row starts pending with
    // no attempts.
    if (status.ok())
        status = run(db,
                     QStringLiteral("INSERT INTO punch (punchId, empNum, dateTime, transType, controlCode, terminal, "
                                    "madeAt, beforeClockSync) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {punch.punch.punchId, punch.punch.empNum, punch.punch.dateTime, punch.punch.transType,
                      punch.punch.controlCode, punch.punch.terminal, punch.madeAt.toString(Qt::ISODateWithMs),
                      punch.beforeClockSync ? 1 : 0});
    if (!status.ok()) {
        db.rollback();
        return status;
    }
    if (!db.commit()) {
        // Read before the rollback, which could replace the connection's last error.
        const QString text = errorText(db.lastError());
        db.rollback();
        return DbStatus::failure(text);
    }
    return DbStatus::success();
}

// The condition goes into the SQL text as it is, so it must be fixed text from this class;
// anything variable belongs in values, which are bound.
DbResult<QList<JournalPunch>> PunchJournal::select(const QString &where, const QVariantList &values, int limit)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    const DbStatus ran = run(q, QStringLiteral("SELECT %1 FROM punch WHERE %2 ORDER BY sequence LIMIT %3")
                                    .arg(kColumns, where)
                                    .arg(limit),
                             values);
    if (!ran.ok())
        return DbResult<QList<JournalPunch>>::failure(ran.description());
    QList<JournalPunch> punches;
    while (q.next())
        punches << readPunch(q);
    return {punches, DbStatus::success()};
}

DbResult<QList<JournalPunch>> PunchJournal::pending(int limit)
{
    return select(QStringLiteral("state = 'pending'"), {}, limit);
}

DbResult<QList<JournalPunch>> PunchJournal::refused()
{
    // append() holds all rows together to m_capacity, so this limit cuts nothing off in a file
    // filled under the same capacity.
    return select(QStringLiteral("state = 'refused'"), {}, m_capacity);
}

// An id that is not in the journal deletes nothing and still succeeds.
DbStatus PunchJournal::remove(const QString &punchId)
{
    return run(QSqlDatabase::database(m_connectionName, false), QStringLiteral("DELETE FROM punch WHERE punchId = ?"),
               {punchId});
}

// All or nothing: if one delete fails, the ids before it are put back too. An empty list commits
// an empty transaction and succeeds.
DbStatus PunchJournal::remove(const QStringList &punchIds)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        return DbStatus::failure(errorText(db.lastError()));
    for (const QString &id : punchIds) {
        const DbStatus removed = run(db, QStringLiteral("DELETE FROM punch WHERE punchId = ?"), {id});
        if (!removed.ok()) {
            db.rollback();
            return removed;
        }
    }
    if (!db.commit()) {
        const QString text = errorText(db.lastError());
        db.rollback();
        return DbStatus::failure(text);
    }
    return DbStatus::success();
}

DbStatus PunchJournal::relaxSync()
{
    // Affects this connection only, so punches appended through another one are still synced at
    // each commit. In WAL mode NORMAL can lose the latest commits in a power cut but does not
    // damage the file.
    return run(QSqlDatabase::database(m_connectionName, false), QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// The changed state takes the punch out of pending() and newestPendingOf(), and so lets the
// forwarder get past it.
DbStatus PunchJournal::markRefused(const QString &punchId, const QString &reason)
{
    return run(QSqlDatabase::database(m_connectionName, false),
               QStringLiteral("UPDATE punch SET state = 'refused', refusal = ? WHERE punchId = ?"), {reason, punchId});
}

// State and sequence stay as they are, so the punch keeps its place in the order.
DbStatus PunchJournal::noteAttempt(const QString &punchId)
{
    return run(QSqlDatabase::database(m_connectionName, false),
               QStringLiteral("UPDATE punch SET attempts = attempts + 1 WHERE punchId = ?"), {punchId});
}

DbResult<PunchJournal::Backlog> PunchJournal::backlog()
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    // One statement for all three values, so they describe the same moment even while another
    // connection writes. It yields one row even for an empty table: 0, 0 and NULL.
    const DbStatus ran = run(q, QStringLiteral(
        "SELECT (SELECT count(*) FROM punch WHERE state = 'pending'), (SELECT count(*) FROM punch WHERE state = 'refused'), "
        "(SELECT madeAt FROM punch WHERE state = 'pending' ORDER BY sequence LIMIT 1)"));
    if (!ran.ok() || !q.next())
        return DbResult<Backlog>::failure(ran.ok() ? errorText(q.lastError()) : ran.description());
    Backlog b;
    b.pending = q.value(0).toInt();
    b.refused = q.value(1).toInt();
    // NULL means nothing is pending, and oldestPending stays a null date.
    if (!q.isNull(2))
        b.oldestPending = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs);
    return {b, DbStatus::success()};
}

DbResult<std::optional<JournalPunch>> PunchJournal::newestPendingOf(const QString &empNum)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    const DbStatus ran = run(q, QStringLiteral("SELECT %1 FROM punch WHERE empNum = ? AND state = 'pending' "
                                               "ORDER BY sequence DESC LIMIT 1").arg(kColumns),
                             {empNum});
    if (!ran.ok())
        return DbResult<std::optional<JournalPunch>>::failure(ran.description());
    // No pending punch is a success with an empty optional, which callers can tell apart from a
    // failed query.
    if (!q.next())
        return {std::nullopt, DbStatus::success()};
    return {readPunch(q), DbStatus::success()};
}

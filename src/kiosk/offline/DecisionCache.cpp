/*
 * Keeps a local SQLite copy of employees, their fingers and their last punches, and answers
 * lookups from it while the server is away. open() prepares the folder, the owner-only file, the
 * connection and the schema before it hands out an object, so the other methods take an open
 * connection for granted and fetch it by name from Qt's registry. Reads that return records go
 * through rows(), and writes run as single statements that belong together only when the caller
 * brackets them with transaction() and commit() or rollback(). The meta table records when and
 * from which master table the cache was loaded, and lookupEmployee() refuses to answer unless that
 * table is the one asked for.
 */
#include "kiosk/offline/DecisionCache.h"
#include "kiosk/offline/LocalStatement.h"

#include "database/OwnerOnlyFile.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// "DTRC": tells the cache from any other SQLite file.
constexpr int kApplicationId = 0x44545243;
// Written by putFinger() and notePunch() and parsed again by lastPunch(), so changing it would
// make rows already on disk unreadable as dates. Fractions of a second are dropped.
const QString kStored = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString nextConnectionName()
{
    // Qt's connection names are shared by the whole process, and adding a second connection under
    // a used name replaces the first. The counter is atomic because caches are opened from more
    // than one thread; the first gets dtr-cache-0, the next dtr-cache-1.
    static QAtomicInt counter;
    return QStringLiteral("dtr-cache-%1").arg(counter.fetchAndAddRelaxed(1));
}

using LocalStatement::errorText;
using LocalStatement::run;

// Values are taken by position, so the SELECT must list its fields in the same order as columns.
// No match is a success with an empty set; only a statement that cannot run is a failure.
DbResult<DbRecordSet> rows(QSqlDatabase db, const QString &text, const QStringList &columns, const QVariantList &values)
{
    QSqlQuery q(db);
    const DbStatus ran = run(q, text, values);
    if (!ran.ok())
        return DbResult<DbRecordSet>::failure(QStringLiteral("The kiosk's cache: %1").arg(ran.description()));
    DbRecordSet set(columns, {});
    while (q.next()) {
        QVariantList row;
        // A NULL field becomes an invalid QVariant instead of the typed null the driver returns,
        // so isValid() is enough to tell that a value is absent.
        for (int c = 0; c < columns.size(); ++c)
            row << (q.isNull(c) ? QVariant() : q.value(c));
        set.appendRow(std::move(row));
    }
    return {set, DbStatus::success()};
}

} // namespace

DecisionCache::DecisionCache(QString connectionName, QString path)
    : m_connectionName(std::move(connectionName)), m_path(std::move(path))
{
}

DecisionCache::~DecisionCache()
{
    {
        // The inner block ends the life of this handle before removeDatabase(), which warns and
        // leaves queries unusable while a handle still refers to the connection. The false keeps
        // Qt from opening a closed connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

DbResult<std::unique_ptr<DecisionCache>> DecisionCache::open(const QString &path)
{
    using Result = DbResult<std::unique_ptr<DecisionCache>>;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return Result::failure(QStringLiteral("The kiosk's state folder %1 cannot be created.").arg(info.absolutePath()));
    QString error;
    // The file is created empty with its permissions already narrow, before SQLite could create it
    // with the process's default ones. SQLite takes an empty file as a new database.
    if (!info.exists() && !OwnerOnlyFile::createEmpty(path, &error))
        return Result::failure(QStringLiteral("The kiosk's cache %1 cannot be created: %2").arg(path, error));
    // Applies to a file from an earlier run too, whose permissions may have been widened since.
    if (!OwnerOnlyFile::restrictToOwner(path, &error))
        return Result::failure(QStringLiteral("The kiosk's cache %1 cannot be made owner-only: %2").arg(path, error));

    // Declared before db on purpose: on an early return locals go in reverse order, so db's handle
    // is gone when the cache's destructor removes the connection.
    std::unique_ptr<DecisionCache> cache(new DecisionCache(nextConnectionName(), path));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), cache->m_connectionName);
    db.setDatabaseName(path);
    // A statement that meets another connection's lock waits up to 5000 ms before it fails as
    // busy. The driver reads the options when it opens, so they must be set before open().
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return Result::failure(QStringLiteral("The kiosk's cache %1 cannot be opened: %2").arg(path, errorText(db.lastError())));
    // A copy of the server's: a commit lost to a power cut is loaded again, so no sync of each.
    const QStringList statements{
        QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS employee (empnum TEXT PRIMARY KEY, MachineNum TEXT, Lastname TEXT, "
                       "Firstname TEXT, MiddleName TEXT, Department TEXT, Photo BLOB)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_employee_MachineNum ON employee (MachineNum)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS finger (id INTEGER PRIMARY KEY, empnum TEXT NOT NULL, "
                       "FingerIndex INTEGER, FingerPrint BLOB NOT NULL, RegisteredAt TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_finger_empnum ON finger (empnum)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS lastPunch (empnum TEXT PRIMARY KEY, Transdate TEXT NOT NULL, "
                       "TransType TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)"),
        QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId)};
    // The statements run one by one because the driver prepares a single statement at a time. They
    // run on each open: IF NOT EXISTS leaves existing tables and their rows alone, and also means
    // that a column added to the text above would not reach a file made earlier. The synchronous
    // setting belongs to the connection, not the file, so it has to be repeated.
    for (const QString &statement : statements) {
        QSqlQuery q(db);
        const DbStatus made = run(q, statement);
        if (!made.ok())
            return Result::failure(QStringLiteral("The kiosk's cache %1: %2").arg(path, made.description()));
    }
    // The write-ahead log and its shared-memory file appear only once the statements above have
    // used the database, so they cannot be restricted earlier. A failure here does not stop the
    // cache from opening.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(path + suffix))
            OwnerOnlyFile::restrictToOwner(path + suffix, nullptr);
    return Result{std::move(cache), DbStatus::success()};
}

void DecisionCache::drop(const QString &stateFolder)
{
    const QString path = QDir(stateFolder).filePath(kFileName);
    // Recent rows may still be only in the write-ahead log, so removing the main file alone would
    // leave employee data behind. The -journal file is the one SQLite uses outside write-ahead
    // mode.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (QFileInfo::exists(path + suffix))
            QFile::remove(path + suffix);
}

DbResult<DbRecordSet> DecisionCache::lookupEmployee(EmployeeTable table, EmployeeKey key, const QString &empNum)
{
    // A mismatch is a failure and not an empty set, so the caller can tell "not cached" from "no
    // such employee". Before the first load, and after clear() until setLoaded(), the recorded
    // table is empty and every lookup ends here.
    if (loadedTable() != (table == EmployeeTable::tbpMaster ? QStringLiteral("tbpMaster") : QStringLiteral("tbcMaster")))
        return DbResult<DbRecordSet>::failure(QStringLiteral("The kiosk's cache holds no employees of that table."));
    // A column name cannot be bound like a value, so it is put into the text from one of two fixed
    // words, while the number itself is bound. empnum is the primary key and finds at most one
    // row; MachineNum is only indexed, so several employees may come back.
    const QString column = key == EmployeeKey::empnum ? QStringLiteral("empnum") : QStringLiteral("MachineNum");
    const QStringList columns{QStringLiteral("empnum"),     QStringLiteral("MachineNum"), QStringLiteral("Lastname"),
                              QStringLiteral("Firstname"),  QStringLiteral("MiddleName"), QStringLiteral("Photo"),
                              QStringLiteral("Department")};
    return rows(QSqlDatabase::database(m_connectionName, false),
                QStringLiteral("SELECT %1 FROM employee WHERE %2 = ?").arg(columns.join(QStringLiteral(", ")), column),
                columns, {empNum});
}

DbResult<DbRecordSet> DecisionCache::fingerPrints(const QString &empNum)
{
    const QStringList columns{QStringLiteral("id"), QStringLiteral("empnum"), QStringLiteral("FingerIndex"),
                              QStringLiteral("FingerPrint"), QStringLiteral("RegisteredAt")};
    // Ordering by id gives the fingers in the same order on each call.
    return rows(QSqlDatabase::database(m_connectionName, false),
                QStringLiteral("SELECT %1 FROM finger WHERE empnum = ? ORDER BY id").arg(columns.join(QStringLiteral(", "))),
                columns, {empNum});
}

DbResult<DbRecordSet> DecisionCache::lastPunch(const QString &empNum)
{
    auto found = rows(QSqlDatabase::database(m_connectionName, false),
                      QStringLiteral("SELECT Transdate, TransType FROM lastPunch WHERE empnum = ?"),
                      {QStringLiteral("Transdate"), QStringLiteral("TransType")}, {empNum});
    // An employee without a known punch passes through as an empty success.
    if (!found.ok() || found.value.isEmpty())
        return found;
    // SQLite holds the time as text, so the single row is rebuilt with a real date-time. The text
    // names no time zone and is therefore read as local time.
    DbRecordSet shaped({QStringLiteral("Transdate"), QStringLiteral("TransType")}, {});
    shaped.appendRow({QDateTime::fromString(found.value.value(0, 0).toString(), kStored), found.value.value(0, 1)});
    return {shaped, DbStatus::success()};
}

QString DecisionCache::meta(const QString &key)
{
    // A missing key, a NULL value and a failed query all end as an empty string, which loadedAt()
    // in turn parses to an invalid date-time.
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!run(q, QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key}).ok() || !q.next())
        return QString();
    return q.value(0).toString();
}

DbStatus DecisionCache::setMeta(const QString &key, const QString &value)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    return run(q, QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"), {key, value});
}

QDateTime DecisionCache::loadedAt()
{
    return QDateTime::fromString(meta(QStringLiteral("loadedAt")), Qt::ISODate);
}

QString DecisionCache::loadedTable()
{
    return meta(QStringLiteral("table"));
}

DbStatus DecisionCache::setLoaded(const QDateTime &at, const QString &table)
{
    // Two separate rows: they change together only inside the caller's transaction. The time is
    // kept to whole seconds.
    const DbStatus set = setMeta(QStringLiteral("loadedAt"), at.toString(Qt::ISODate));
    return set.ok() ? setMeta(QStringLiteral("table"), table) : set;
}

QString DecisionCache::terminal()
{
    return meta(QStringLiteral("terminal"));
}

DbStatus DecisionCache::setTerminal(const QString &saveAs)
{
    return setMeta(QStringLiteral("terminal"), saveAs);
}

bool DecisionCache::transaction()
{
    return QSqlDatabase::database(m_connectionName, false).transaction();
}

DbStatus DecisionCache::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.commit())
        return DbStatus::success();
    // The error is read before the rollback, which may replace it. The rollback is needed because
    // a commit that failed as busy leaves the transaction open, and the next transaction() could
    // not begin.
    const QString text = errorText(db.lastError());
    db.rollback();
    return DbStatus::failure(text);
}

void DecisionCache::rollback()
{
    QSqlDatabase::database(m_connectionName, false).rollback();
}

DbStatus DecisionCache::clear()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // meta is emptied as well, so the load time, the table and the terminal must all be written
    // again after a full load. A failure midway leaves the earlier tables already emptied unless
    // the caller rolls back.
    for (const char *table : {"employee", "finger", "lastPunch", "meta"}) {
        QSqlQuery q(db);
        const DbStatus cleared = run(q, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        if (!cleared.ok())
            return cleared;
    }
    return DbStatus::success();
}

DbStatus DecisionCache::putEmployee(const Employee &e, bool withPhoto)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    const QVariantList values{e.empNum, e.machineNum, e.lastName, e.firstName, e.middleName, e.department};
    // Replacing the row overwrites its photo too: an invalid photo is bound as NULL and so erases
    // the one stored before. Pass withPhoto as false when the photo was merely not fetched.
    if (withPhoto)
        return run(q,
                   QStringLiteral("INSERT OR REPLACE INTO employee (empnum, MachineNum, Lastname, Firstname, MiddleName, "
                                  "Department, Photo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   values + QVariantList{e.photo.isValid() ? e.photo : QVariant(QMetaType(QMetaType::QByteArray))});
    // The photo stays as it was (or none, for an employee new to the cache).
    return run(q,
               QStringLiteral("INSERT INTO employee (empnum, MachineNum, Lastname, Firstname, MiddleName, Department) "
                              "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (empnum) DO UPDATE SET MachineNum = excluded.MachineNum, "
                              "Lastname = excluded.Lastname, Firstname = excluded.Firstname, "
                              "MiddleName = excluded.MiddleName, Department = excluded.Department"),
               values);
}

DbStatus DecisionCache::removeEmployeesExcept(const QSet<QString> &empNums)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QStringList gone;
    {
        // The numbers are collected first and the query ends with this block, so no cursor is
        // reading employee while its rows are deleted.
        QSqlQuery q(db);
        const DbStatus ran = run(q, QStringLiteral("SELECT empnum FROM employee"));
        if (!ran.ok())
            return ran;
        while (q.next())
            if (!empNums.contains(q.value(0).toString()))
                gone << q.value(0).toString();
    }
    // With 1, 2 and 3 cached and 1 and 3 to keep, only 2 is deleted, from all three tables. An
    // empty set to keep removes every cached employee. Finger or punch rows whose number has no
    // employee row are not found this way.
    for (const QString &empNum : gone)
        for (const char *table : {"employee", "finger", "lastPunch"}) {
            QSqlQuery q(db);
            const DbStatus removed =
                run(q, QStringLiteral("DELETE FROM %1 WHERE empnum = ?").arg(QLatin1String(table)), {empNum});
            if (!removed.ok())
                return removed;
        }
    return DbStatus::success();
}

QSet<QString> DecisionCache::employeeNumbers()
{
    QSet<QString> found;
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (run(q, QStringLiteral("SELECT empnum FROM employee")).ok())
        while (q.next())
            found.insert(q.value(0).toString());
    return found;
}

DbStatus DecisionCache::putFinger(const Finger &f)
{
    // The id decides what is replaced: a known id overwrites its row, while a new id is added even
    // for the same employee and finger index. An invalid registration time is stored as NULL.
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    return run(q,
               QStringLiteral("INSERT OR REPLACE INTO finger (id, empnum, FingerIndex, FingerPrint, RegisteredAt) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {f.id, f.empNum, f.fingerIndex, f.fingerPrint,
                f.registeredAt.isValid() ? QVariant(f.registeredAt.toDateTime().toString(kStored))
                                         : QVariant(QMetaType(QMetaType::QString))});
}

DbStatus DecisionCache::removeFingersExcept(const QSet<qint64> &ids)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // fingerIds() returns a finished set, so its query is closed before the deletes start. An
    // empty ids clears every finger it lists.
    const QSet<qint64> cached = fingerIds();
    for (qint64 id : cached) {
        if (ids.contains(id))
            continue;
        QSqlQuery q(db);
        const DbStatus removed = run(q, QStringLiteral("DELETE FROM finger WHERE id = ?"), {id});
        if (!removed.ok())
            return removed;
    }
    return DbStatus::success();
}

QSet<qint64> DecisionCache::fingerIds()
{
    QSet<qint64> ids;
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (run(q, QStringLiteral("SELECT id FROM finger")).ok())
        while (q.next())
            ids.insert(q.value(0).toLongLong());
    return ids;
}

DbStatus DecisionCache::notePunch(const QString &empNum, const QDateTime &at, const QString &transType)
{
    // Without a valid time the punch cannot be compared with the stored one, so it is skipped and
    // not reported as an error.
    if (!at.isValid())
        return DbStatus::success();
    // The condition applies only when the employee already has a row; a first punch is simply
    // inserted. With 08:00:05 stored, a punch of 07:59:00 changes nothing, and a second one of
    // 08:00:05 replaces the type, since the comparison accepts equal times. Punches of different
    // seconds may therefore arrive in any order.
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    // Text of this form sorts as time: the later punch wins.
    return run(q,
               QStringLiteral("INSERT INTO lastPunch (empnum, Transdate, TransType) VALUES (?, ?, ?) "
                              "ON CONFLICT (empnum) DO UPDATE SET Transdate = excluded.Transdate, "
                              "TransType = excluded.TransType WHERE excluded.Transdate >= lastPunch.Transdate"),
               {empNum, at.toString(kStored), transType});
}

/*
 * Copies what the kiosk needs for its decisions from the server into the local cache. refresh()
 * opens the connection on first use, chooses between a full load and a refresh of the changes, and
 * runs the load steps one after another inside a single cache transaction. Employees and fingers
 * are read with SQL on the session, last punches and the terminal through m_database, which works
 * over the same connection. The employees must come before the last punches, because a full load
 * asks for the punches of the numbers just cached. notePunch() writes a single punch outside that
 * sequence.
 */
#include "kiosk/offline/CacheRefresher.h"

#include "database/PunchDateFormat.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "kiosk/offline/DecisionCache.h"
#include "logging/LogCategories.h"

#include <QDebug>
#include <QSet>

namespace {
// The most finger ids asked for in one statement, and so the most question marks in its IN list.
constexpr int kFingerBatch = 50;
} // namespace

CacheRefresher::CacheRefresher(const Options &options, SessionOpener opener)
    : m_options(options), m_opener(std::move(opener))
{
}

// Defined here because the header only declares DecisionCache and SqlTimeKeepingDatabase, and a
// unique_ptr needs the full type to delete its object.
CacheRefresher::~CacheRefresher() = default;

// A constructor cannot return a status, so the cache is opened here and a failure gives no object.
// The server is not contacted until the first refresh().
DbResult<std::unique_ptr<CacheRefresher>> CacheRefresher::make(const Options &options, SessionOpener opener)
{
    using Result = DbResult<std::unique_ptr<CacheRefresher>>;
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<CacheRefresher> refresher(new CacheRefresher(options, std::move(opener)));
    auto cache = DecisionCache::open(options.cachePath);
    if (!cache.ok())
        return Result::failure(cache.status.description());
    refresher->m_cache = std::move(cache.value);
    return Result{std::move(refresher), DbStatus::success()};
}

// A table name cannot be bound to a question mark, so it goes into the SQL text. The same name is
// stored with a full load, and refresh() compares it to notice that the site's table has changed.
QString CacheRefresher::tableName() const
{
    // A fixed name, never outside input.
    return m_options.employeeTable == EmployeeTable::tbpMaster ? QStringLiteral("tbpMaster") : QStringLiteral("tbcMaster");
}

DbStatus CacheRefresher::connect()
{
    // Set only after a successful opening, so a failed attempt is tried again at the next refresh.
    if (m_database)
        return DbStatus::success();
    auto opened = m_opener ? m_opener() : DbResult<std::unique_ptr<DbSession>>::failure(QString());
    // An opener may report success and still hand over no session; that case gets a message of its
    // own.
    if (!opened.ok() || !opened.value)
        return opened.ok() ? DbStatus::failure(QStringLiteral("The database connection is not open.")) : opened.status;
    m_connection.DbConnection = std::move(opened.value);
    m_database = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(m_connection));
    return DbStatus::success();
}

DbStatus CacheRefresher::refresh(bool forceFull)
{
    const DbStatus connected = connect();
    if (!connected.ok())
        return connected;
    const QDateTime loaded = m_cache->loadedAt();
    // Full when forced, never loaded, loaded from the other table, or too old. With 24 hours the
    // limit is 86400 seconds: a load from 08:00 yesterday is still good at 07:59 today (86340) and
    // due at 08:00. A load time in the future, as after the clock was set back, gives a negative
    // age that would stay under the limit, so it counts as due too.
    const bool full = forceFull || !loaded.isValid() || m_cache->loadedTable() != tableName()
                      || loaded.secsTo(QDateTime::currentDateTime()) >= qint64(m_options.fullEveryHours) * 3600
                      || loaded > QDateTime::currentDateTime();
    // Opened before clear(), so that a server failure halfway through a full load brings the old
    // rows back on rollback.
    if (!m_cache->transaction())
        return DbStatus::failure(QStringLiteral("The kiosk's cache cannot be written."));
    DbStatus status = full ? m_cache->clear() : DbStatus::success();
    if (status.ok())
        status = loadEmployees(full);
    if (status.ok())
        status = loadFingers(full);
    if (status.ok())
        status = loadLastPunches(full);
    if (status.ok())
        status = noteTerminal();
    // Noted for full loads only: a refresh of the changes must not put off the next full one.
    if (status.ok() && full)
        status = m_cache->setLoaded(QDateTime::currentDateTime(), tableName());
    if (!status.ok()) {
        m_cache->rollback();
        qCInfo(lcDatabase).noquote() << "The kiosk's cache was not refreshed:" << status.description();
        return status;
    }
    return m_cache->commit();
}

DbStatus CacheRefresher::loadEmployees(bool full)
{
    DbSession *session = m_connection.DbConnection.get();
    // Taken before the rows below are stored; afterwards every number would look known and no
    // newcomer would get a photo.
    const QSet<QString> known = full ? QSet<QString>() : m_cache->employeeNumbers();
    // The photo column is asked for in a full load only, which is why index 6 is read only then.
    // The outer join keeps employees whose department code has no match, with an empty department.
    const QString text = QStringLiteral("SELECT A.empnum, A.MachineNum, A.Lastname, A.Firstname, A.MiddleName, "
                                        "COALESCE(B.Description, '') AS Department%1 FROM %2 A "
                                        "LEFT OUTER JOIN tbcDepartment B ON A.DepartmentCode = B.Code")
                             .arg(full ? QStringLiteral(", A.Photo") : QString(), tableName());
    QSet<QString> present;
    QStringList newcomers;
    // The row callback can return only true or false, so the status of a failed cache write is
    // kept here and checked after that of the read.
    DbStatus put = DbStatus::success();
    const DbStatus read = session->forEachRow(text, {}, [&](const QVariantList &row) {
        DecisionCache::Employee e{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                                  row.value(3).toString(), row.value(4).toString(), row.value(5).toString(),
                                  full ? row.value(6) : QVariant()};
        present.insert(e.empNum);
        if (!full && !known.contains(e.empNum))
            newcomers << e.empNum;
        put = m_cache->putEmployee(e, full);
        return put.ok();
    });
    if (!read.ok())
        return read;
    if (!put.ok())
        return put;
    // Photos of newcomers are fetched one by one after the walk over all employees has ended. For
    // two new numbers among 300, that is two more queries instead of 300 photos.
    for (const QString &empNum : newcomers) {
        const DbResult<DbRecordSet> photo =
            session->query(QStringLiteral("SELECT A.empnum, A.MachineNum, A.Lastname, A.Firstname, A.MiddleName, "
                                          "COALESCE(B.Description, '') AS Department, A.Photo FROM %1 A "
                                          "LEFT OUTER JOIN tbcDepartment B ON A.DepartmentCode = B.Code WHERE A.empnum = ?")
                               .arg(tableName()),
                           {empNum});
        if (!photo.ok())
            return photo.status;
        // The employee was removed from the table between the two reads.
        if (photo.value.isEmpty())
            continue;
        const QVariantList &row = photo.value.rows().first();
        const DbStatus withPhoto = m_cache->putEmployee({row.value(0).toString(), row.value(1).toString(),
                                                         row.value(2).toString(), row.value(3).toString(),
                                                         row.value(4).toString(), row.value(5).toString(), row.value(6)},
                                                        true);
        if (!withPhoto.ok())
            return withPhoto;
    }
    // A full load started from an emptied cache, so there is nothing left over to remove.
    return full ? DbStatus::success() : m_cache->removeEmployeesExcept(present);
}

DbStatus CacheRefresher::loadFingers(bool full)
{
    DbSession *session = m_connection.DbConnection.get();
    const QString columns = QStringLiteral("SELECT id, empnum, FingerIndex, FingerPrint FROM tbcFingerPrint");
    DbStatus put = DbStatus::success();
    const auto store = [&](const QVariantList &row) {
        put = m_cache->putFinger({row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toInt(),
                                  row.value(3).toByteArray(), QVariant()});
        return put.ok();
    };
    if (full) {
        const DbStatus read = session->forEachRow(columns, {}, store);
        return read.ok() ? put : read;
    }
    // A registration adds rows and a removal deletes them: the ids tell both.
    const DbResult<DbRecordSet> ids = session->query(QStringLiteral("SELECT id FROM tbcFingerPrint"), {});
    if (!ids.ok())
        return ids.status;
    QSet<qint64> present;
    for (const QVariantList &row : ids.value.rows())
        present.insert(row.value(0).toLongLong());
    // With ids 1, 2 and 4 on the server and 1, 2 and 3 in the cache, 4 is fetched and 3 is dropped
    // at the end.
    const QSet<qint64> cached = m_cache->fingerIds();
    QList<qint64> added;
    for (qint64 id : present)
        if (!cached.contains(id))
            added << id;
    // 120 new ids make three statements of 50, 50 and 20, as mid() stops at the end of the list.
    // The ids themselves are bound; only the marks enter the SQL text.
    for (qsizetype from = 0; from < added.size(); from += kFingerBatch) {
        const QList<qint64> batch = added.mid(from, kFingerBatch);
        QStringList marks;
        QVariantList values;
        for (qint64 id : batch) {
            marks << QStringLiteral("?");
            values << id;
        }
        const DbStatus read = session->forEachRow(
            columns + QStringLiteral(" WHERE id IN (%1)").arg(marks.join(QLatin1Char(','))), values, store);
        if (!read.ok())
            return read;
        // Checked after each batch, because a successful write in the next one would overwrite the
        // failure.
        if (!put.ok())
            return put;
    }
    return m_cache->removeFingersExcept(present);
}

DbStatus CacheRefresher::loadLastPunches(bool full)
{
    if (full) {
        // The kiosk may call only the procedure: one question per employee, once a day.
        for (const QString &empNum : m_cache->employeeNumbers()) {
            const DbResult<DbRecordSet> last = m_database->getEmployeeLastHandPunch(empNum);
            if (!last.ok())
                return last.status;
            // No punch on record: the employee stays in the cache without a last punch.
            if (last.value.isEmpty())
                continue;
            const DbStatus noted = m_cache->notePunch(empNum, last.value.value(0, QStringLiteral("Transdate")).toDateTime(),
                                                      last.value.value(0, QStringLiteral("TransType")).toString());
            if (!noted.ok())
                return noted;
        }
        return DbStatus::success();
    }
    // The newest punches of the site since yesterday (the procedure's newest few).
    const QDate today = QDate::currentDate();
    const DbResult<DbRecordSet> recent = m_database->getEmployeeLogs2(
        QString(), today.addDays(-1).toString(PunchDateFormat::kDate), today.toString(PunchDateFormat::kDate));
    if (!recent.ok())
        return recent.status;
    for (const QVariantList &row : recent.value.rows()) {
        const QDate date = row.value(0).toDate();
        // The time can arrive as text such as "08:15:00" or as a time value; both end up as a
        // QTime.
        const QTime time = row.value(1).typeId() == QMetaType::QString
                               ? QTime::fromString(row.value(1).toString(), QStringLiteral("HH:mm:ss"))
                               : row.value(1).toTime();
        // The log carries words where the cache takes codes: "IN", with or without padding,
        // becomes "1" and any other text "3".
        const QString type = row.value(2).toString().trimmed() == QLatin1String("IN") ? QStringLiteral("1")
                                                                                      : QStringLiteral("3");
        const DbStatus noted = m_cache->notePunch(row.value(3).toString(), QDateTime(date, time), type);
        if (!noted.ok())
            return noted;
    }
    return DbStatus::success();
}

DbStatus CacheRefresher::noteTerminal()
{
    // The terminal check as start-up makes it, kept for a start while the server is away.
    const DbResult<DbRecordSet> rows = m_database->searchComputerName();
    if (!rows.ok())
        return rows.status;
    // A missing SaveAs is passed on as a null string instead of being skipped, so that an earlier
    // terminal name is not simply left standing.
    const QVariant saveAs = rows.value.value(0, QStringLiteral("SaveAs"));
    return m_cache->setTerminal(saveAs.isValid() ? saveAs.toString() : QString());
}

// A failure is only logged: the punch itself is already saved or forwarded, and the caller has
// nothing to undo.
void CacheRefresher::notePunch(const HandPunch &punch)
{
    const DbStatus noted =
        m_cache->notePunch(punch.empNum, PunchDateFormat::parseDateTime(punch.dateTime), punch.transType);
    if (!noted.ok())
        qCWarning(lcDatabase).noquote() << "The kiosk's cache did not take a punch:" << noted.description();
}

#include "database/ReconnectingSession.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
const QString kNotOpen = QStringLiteral("The database connection is not open.");
const QString kStillSigningOn =
    QStringLiteral("The database server has not answered the sign-on yet; it is tried again in the background.");
} // namespace

// What the session and its sign-on worker share.
struct ReconnectingSession::Background
{
    std::mutex mutex;
    std::condition_variable changed; // a sign-on ended, or the worker is to stop
    ReconnectingSession::Opener reopen;
    int retryPauseMs = 0;
    bool running = false;  // a worker is signing on or pausing between sign-ons
    bool stop = false;     // the session is gone: the worker ends after its sign-on
    bool failed = false;   // the last sign-on failed (cleared by one that succeeds)
    QString error;         // its reason
    std::unique_ptr<DbSession> opened; // a new session, waiting for the next access

    // Signs on until one succeeds or the session is gone, pausing between attempts.
    static void work(std::shared_ptr<Background> self)
    {
        for (;;) {
            DbResult<std::unique_ptr<DbSession>> opened = self->reopen();
            std::unique_lock lock(self->mutex);
            if (opened.ok() && opened.value) {
                self->opened = std::move(opened.value);
                self->failed = false;
                self->running = false;
                self->changed.notify_all();
                return;
            }
            self->failed = true;
            self->error = opened.ok() ? kNotOpen : opened.status.description();
            self->changed.notify_all();
            const bool stopped = self->changed.wait_for(lock, std::chrono::milliseconds(self->retryPauseMs),
                                                        [&] { return self->stop; });
            if (stopped) {
                self->running = false;
                return;
            }
        }
    }
};

ReconnectingSession::ReconnectingSession(std::unique_ptr<DbSession> first, Opener reopen, int retryPauseMs,
                                         int backgroundWaitMs)
    : m_session(std::move(first)), m_reopen(std::move(reopen)), m_retryPauseMs(retryPauseMs),
      m_backgroundWaitMs(backgroundWaitMs)
{
    // The kind of database never changes between sessions: its clock query and locality are kept.
    if (m_session) {
        m_serverTimeQuery = m_session->serverTimeQuery();
        m_serverClockIsLocal = m_session->serverClockIsLocal();
    }
    if (m_backgroundWaitMs >= 0 && m_reopen) {
        m_background = std::make_shared<Background>();
        m_background->reopen = m_reopen;
        m_background->retryPauseMs = retryPauseMs;
    }
}

ReconnectingSession::~ReconnectingSession()
{
    if (!m_background)
        return;
    // A worker still signing on ends by itself once its sign-on returns (its deadline bounds it).
    std::lock_guard lock(m_background->mutex);
    m_background->stop = true;
    m_background->changed.notify_all();
}

DbSession *ReconnectingSession::session(DbStatus *reason)
{
    if (m_session && (m_session->isOpen() || m_inTransaction))
        return m_session.get();
    // The broken session goes first: a server may count its sign-ons, and an embedded file is let go.
    m_session.reset();
    return m_background ? reopenInBackground(reason) : reopenHere(reason);
}

DbSession *ReconnectingSession::adopt(std::unique_ptr<DbSession> opened)
{
    m_session = std::move(opened);
    if (m_serverTimeQuery.isEmpty()) {
        m_serverTimeQuery = m_session->serverTimeQuery();
        m_serverClockIsLocal = m_session->serverClockIsLocal();
    }
    ++m_reconnections;
    return m_session.get();
}

DbSession *ReconnectingSession::reopenHere(DbStatus *reason)
{
    if (m_lastFailedOpen.isValid() && m_lastFailedOpen.elapsed() < m_retryPauseMs) {
        *reason = DbStatus::failure(m_lastOpenError);
        return nullptr;
    }
    DbResult<std::unique_ptr<DbSession>> opened = m_reopen ? m_reopen()
                                                           : DbResult<std::unique_ptr<DbSession>>::failure({});
    if (!opened.ok() || !opened.value) {
        m_lastOpenError = opened.ok() ? kNotOpen : opened.status.description();
        m_lastFailedOpen.start();
        *reason = DbStatus::failure(m_lastOpenError);
        return nullptr;
    }
    m_lastFailedOpen.invalidate();
    return adopt(std::move(opened.value));
}

DbSession *ReconnectingSession::reopenInBackground(DbStatus *reason)
{
    Background &background = *m_background;
    std::unique_lock lock(background.mutex);
    if (!background.opened && !background.running) {
        background.running = true;
        std::thread(&Background::work, m_background).detach();
        // The first sign-on after a break is waited for a while (a restarted server answers at
        // once); after one has failed, no access waits for the next.
        if (!background.failed)
            background.changed.wait_for(lock, std::chrono::milliseconds(m_backgroundWaitMs),
                                        [&] { return background.opened || background.failed; });
    }
    if (background.opened)
        return adopt(std::move(background.opened));
    *reason = DbStatus::failure(background.failed ? background.error : kStillSigningOn);
    return nullptr;
}

DbResult<DbRecordSet> ReconnectingSession::callProcedure(const QString &name, const QStringList &arguments)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->callProcedure(name, arguments) : DbResult<DbRecordSet>{DbRecordSet(), reason};
}

DbStatus ReconnectingSession::executeProcedure(const QString &name, const QStringList &arguments)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->executeProcedure(name, arguments) : reason;
}

DbResult<DbRecordSet> ReconnectingSession::callAsThisComputer(const QString &name, const QStringList &arguments,
                                                              bool readRows)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->callAsThisComputer(name, arguments, readRows) : DbResult<DbRecordSet>{DbRecordSet(), reason};
}

DbResult<DbRecordSet> ReconnectingSession::query(const QString &commandText, const QVariantList &values)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->query(commandText, values) : DbResult<DbRecordSet>{DbRecordSet(), reason};
}

DbStatus ReconnectingSession::forEachRow(const QString &commandText, const QVariantList &values,
                                        const std::function<bool(const QVariantList &row)> &visit)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->forEachRow(commandText, values, visit) : reason;
}

DbStatus ReconnectingSession::inTransaction(const std::function<DbStatus()> &work)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    if (!db)
        return reason;
    // The work's own accesses stay on this session, broken or not: a transaction never spans two.
    m_inTransaction = true;
    const DbStatus status = db->inTransaction(work);
    m_inTransaction = false;
    return status;
}

/*
 * Passes each database call as a job to the one thread that owns the connection, so that the
 * caller can stop waiting when time is up. run() places the job in Shared, wakes serve() and waits
 * until the finished count reaches its ticket. Results come back through shared pointers that the
 * job holds too, so a late job still writes to live memory. After one missed deadline m_abandoned
 * stays true and run() refuses further jobs. There is a single job slot, and m_abandoned is not
 * under the mutex, so outside callers must take turns.
 */
#include "database/server/DeadlineSession.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// What the caller and the session's thread share; kept alive by whichever of them ends last.
struct DeadlineSession::Shared
{
    // Guards the fields below except session, which belongs to the thread alone.
    std::mutex mutex;
    std::condition_variable wake; // a job, or the end, for the thread
    std::condition_variable done; // a job finished
    Job job;
    // The count of jobs handed over; it is ahead of finished while a job is waiting or running.
    quint64 posted = 0;
    quint64 finished = 0;
    bool quit = false;
    // A copy of the connection's state taken after each job, so that isOpen() need not touch the
    // session.
    bool sessionOpen = false;
    // Lets run() recognise a call made from inside a running job.
    std::thread::id thread;
    std::unique_ptr<DbSession> session; // touched on the session's thread only
};

// Takes the pointer by value: the thread's own share keeps Shared alive after a detached
// DeadlineSession is gone.
void DeadlineSession::serve(std::shared_ptr<Shared> shared)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->quit || shared->job; });
        // Checked before quit, so a job already posted still runs when the end is requested.
        if (shared->job) {
            Job job = std::move(shared->job);
            // A moved-from std::function may still hold something; clearing it keeps the next wait
            // from seeing the same job again.
            shared->job = nullptr;
            // The mutex must be free while the job runs: a timed-out wait has to take it again
            // before it can return, and a nested run() locks it too.
            lock.unlock();
            job(shared->session);
            const bool open = shared->session && shared->session->isOpen();
            lock.lock();
            shared->sessionOpen = open;
            ++shared->finished;
            shared->done.notify_all();
            continue;
        }
        break; // quit, nothing left to run
    }
    lock.unlock();
    shared->session.reset(); // the connection is closed on the thread that opened it
}

DeadlineSession::DeadlineSession(std::shared_ptr<Shared> shared, int callDeadlineMs)
    : m_shared(std::move(shared)), m_callDeadlineMs(callDeadlineMs)
{
    m_thread = std::thread(&DeadlineSession::serve, m_shared);
    std::lock_guard lock(m_shared->mutex);
    // Stored under the mutex because run() reads it there, and before open() can post the first
    // job.
    m_shared->thread = m_thread.get_id();
}

DeadlineSession::~DeadlineSession()
{
    {
        std::lock_guard lock(m_shared->mutex);
        // Set under the mutex so that the thread cannot miss it between testing its condition and
        // going to sleep.
        m_shared->quit = true;
    }
    m_shared->wake.notify_all();
    // Joining here would wait for the stalled call and undo the deadline.
    if (m_abandoned)
        m_thread.detach(); // ends once the stalled call returns
    else
        m_thread.join();
}

DbResult<std::unique_ptr<DeadlineSession>> DeadlineSession::open(Opener opener, int openDeadlineMs, int callDeadlineMs)
{
    using Result = DbResult<std::unique_ptr<DeadlineSession>>;
    // Plain new, because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<DeadlineSession> session(new DeadlineSession(std::make_shared<Shared>(), callDeadlineMs));
    // These three are shared with the job, since an opener that misses its deadline may still
    // write to them after this method has returned.
    auto reason = std::make_shared<DbStatus>();
    auto timeQuery = std::make_shared<QString>();
    auto clockIsLocal = std::make_shared<bool>(false);
    const bool inTime = session->run(
        [opener = std::move(opener), reason, timeQuery, clockIsLocal](std::unique_ptr<DbSession> &slot) {
            DbResult<std::unique_ptr<DbSession>> opened = opener();
            // An opener that reports success but gives no connection counts as a failure, with an
            // empty text.
            if (!opened.ok() || !opened.value) {
                *reason = opened.ok() ? DbStatus::failure({}) : opened.status;
                return;
            }
            *timeQuery = opened.value->serverTimeQuery();
            *clockIsLocal = opened.value->serverClockIsLocal();
            slot = std::move(opened.value);
        },
        openDeadlineMs);
    // Returning destroys the session, which detaches its thread. If the opener succeeds later,
    // serve() finds quit set and closes that connection.
    if (!inTime)
        return Result::failure(session->missed(openDeadlineMs).description());
    if (!reason->ok())
        return Result::failure(reason->description());
    // Copied once, so that the two getters answer without going to the session's thread.
    session->m_serverTimeQuery = *timeQuery;
    session->m_serverClockIsLocal = *clockIsLocal;
    return Result{std::move(session), DbStatus::success()};
}

bool DeadlineSession::run(const Job &job, int deadlineMs)
{
    if (m_abandoned)
        return false;
    std::unique_lock lock(m_shared->mutex);
    // When work passed to inTransaction() calls query(), it arrives here on the session's thread.
    // Posting that job would make the thread wait for itself forever, so it runs in place, with no
    // deadline of its own.
    if (std::this_thread::get_id() == m_shared->thread) {
        // A call from inside a transaction's work, already on the session's thread.
        lock.unlock();
        job(m_shared->session);
        return true;
    }
    // The third job gets ticket 3 and its wait ends once finished is 3; testing the count also
    // makes a spurious wake-up harmless.
    const quint64 ticket = ++m_shared->posted;
    m_shared->job = job;
    m_shared->wake.notify_one();
    const auto finished = [&] { return m_shared->finished >= ticket; };
    if (deadlineMs < 0) {
        m_shared->done.wait(lock, finished);
        return true;
    }
    const bool inTime = m_shared->done.wait_for(lock, std::chrono::milliseconds(deadlineMs), finished);
    // The job may still be running, so the connection cannot be used again; this flag is never
    // reset.
    if (!inTime)
        m_abandoned = true;
    return inTime;
}

DbStatus DeadlineSession::missed(int deadlineMs) const
{
    // Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and 500 ms gives 1
    // instead of 0.
    return DbStatus::failure(
        QStringLiteral("The database server did not answer within %1 seconds.").arg((deadlineMs + 999) / 1000));
}

bool DeadlineSession::isOpen() const
{
    if (m_abandoned)
        return false;
    std::lock_guard lock(m_shared->mutex);
    return m_shared->sessionOpen;
}

DbResult<DbRecordSet> DeadlineSession::callProcedure(const QString &name, const QStringList &arguments)
{
    auto result = std::make_shared<DbResult<DbRecordSet>>();
    const bool inTime = run(
        // By value: a call given up still runs on the session's thread after the caller has gone on.
        [name, arguments, result](std::unique_ptr<DbSession> &session) {
            *result = session ? session->callProcedure(name, arguments)
                              : DbResult<DbRecordSet>::failure(QStringLiteral("The database connection is not open."));
        },
        m_callDeadlineMs);
    // After a missed deadline the result is not read, as the other thread may be writing it at
    // that moment.
    return inTime ? *result : DbResult<DbRecordSet>{DbRecordSet(), missed(m_callDeadlineMs)};
}

DbStatus DeadlineSession::executeProcedure(const QString &name, const QStringList &arguments)
{
    // Shares the deadline and the error texts of callProcedure(); the rows are dropped.
    return callProcedure(name, arguments).status;
}

DbResult<DbRecordSet> DeadlineSession::callAsThisComputer(const QString &name, const QStringList &arguments,
                                                          bool readRows)
{
    // Same hand-over as in callProcedure(): copied arguments and a shared result that outlives a
    // missed deadline.
    auto result = std::make_shared<DbResult<DbRecordSet>>();
    const bool inTime = run(
        [name, arguments, readRows, result](std::unique_ptr<DbSession> &session) {
            *result = session ? session->callAsThisComputer(name, arguments, readRows)
                              : DbResult<DbRecordSet>::failure(QStringLiteral("The database connection is not open."));
        },
        m_callDeadlineMs);
    return inTime ? *result : DbResult<DbRecordSet>{DbRecordSet(), missed(m_callDeadlineMs)};
}

DbResult<DbRecordSet> DeadlineSession::query(const QString &commandText, const QVariantList &values)
{
    auto result = std::make_shared<DbResult<DbRecordSet>>();
    // The values are copied into the job as well, so the caller may change or free its list after
    // a timeout.
    const bool inTime = run(
        [commandText, values, result](std::unique_ptr<DbSession> &session) {
            *result = session ? session->query(commandText, values)
                              : DbResult<DbRecordSet>::failure(QStringLiteral("The database connection is not open."));
        },
        m_callDeadlineMs);
    return inTime ? *result : DbResult<DbRecordSet>{DbRecordSet(), missed(m_callDeadlineMs)};
}

DbStatus DeadlineSession::inTransaction(const std::function<DbStatus()> &work)
{
    // The work refers to its caller's state, so it is waited for to its end: administration work,
    // each of whose statements is bounded by the server's statement timeout; the kiosk holds none.
    auto result = std::make_shared<DbStatus>();
    // The whole transaction is one job, so no other job can come between its statements; calls
    // that the work makes on this session run directly through run().
    run(
        [&work, result](std::unique_ptr<DbSession> &session) {
            *result = session ? session->inTransaction(work)
                              : DbStatus::failure(QStringLiteral("The database connection is not open."));
        },
        -1);
    return *result;
}

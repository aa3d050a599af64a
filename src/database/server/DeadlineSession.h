#pragma once

#include "database/DbSession.h"

#include <functional>
#include <memory>
#include <thread>

// A server session whose every call ends within its deadline, whatever the server does: a
// server whose process is stopped, or whose machine still acknowledges packets but answers
// nothing, blocks a call inside the driver, and neither the server's statement timeout nor TCP
// keepalives end that wait. The connection lives on a thread of its own; the caller waits for
// each call at most its deadline. A call that misses it fails, the session counts as broken
// (isOpen() false, so that the next access opens a fresh one) and its thread is left to end by
// itself once the stalled call returns, closing the connection then.
class DeadlineSession : public DbSession
{
public:
    // Runs on the session's thread: opens the connection that the session then owns.
    using Opener = std::function<DbResult<std::unique_ptr<DbSession>>()>;

    ~DeadlineSession() override;

    // Fails with the opener's reason, or when the opening takes longer than openDeadlineMs.
    static DbResult<std::unique_ptr<DeadlineSession>> open(Opener opener, int openDeadlineMs, int callDeadlineMs);

    bool isOpen() const override;
    DbResult<DbRecordSet> callProcedure(const QString &name, const QStringList &arguments) override;
    DbStatus executeProcedure(const QString &name, const QStringList &arguments) override;
    DbResult<DbRecordSet> callAsThisComputer(const QString &name, const QStringList &arguments, bool readRows) override;
    DbResult<DbRecordSet> query(const QString &commandText, const QVariantList &values) override;
    QString serverTimeQuery() const override { return m_serverTimeQuery; }
    bool serverClockIsLocal() const override { return m_serverClockIsLocal; }
    // Waits for work to its end (it refers to the caller's state): no deadline of its own.
    DbStatus inTransaction(const std::function<DbStatus()> &work) override;

private:
    struct Shared;
    using Job = std::function<void(std::unique_ptr<DbSession> &)>;

    DeadlineSession(std::shared_ptr<Shared> shared, int callDeadlineMs);
    // Runs job on the session's thread; false (and the session broken) when it missed the
    // deadline (a negative one waits to the end).
    bool run(const Job &job, int deadlineMs);
    DbStatus missed(int deadlineMs) const;
    static void serve(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    int m_callDeadlineMs;
    bool m_abandoned = false;
    QString m_serverTimeQuery;
    bool m_serverClockIsLocal = false;
};

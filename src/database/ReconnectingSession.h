#pragma once

#include "database/DbSession.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

// The kiosk's connection as every access finds it: the session opened at start, and once that
// session is broken (a server that restarted or ended it, an embedded file replaced under it),
// a fresh one opened at the next access. The access that finds the session broken fails as
// before; no call is ever repeated, so a save whose outcome is unknown is reported as a
// failure and never sent twice.
//
// Reopening on the caller's thread (the embedded file, whose connection belongs to the thread
// that opened it): a failed reopening is not tried again before the pause has passed, and
// accesses in between fail at once with its reason: no storm of sign-ons.
//
// Reopening in the background (a server, whose sign-on against a stalled server takes its whole
// timeout): a worker thread signs on, and the access that starts it waits for it a short while
// only. Once a sign-on has failed, every access fails at once with its reason while the worker
// tries again after each pause; the access after a sign-on that succeeded takes the new session.
// The window's thread never waits a sign-on's timeout again until the server answers.
class ReconnectingSession : public DbSession
{
public:
    using Opener = std::function<DbResult<std::unique_ptr<DbSession>>()>;

    // first: the session already open; reopen: opens a fresh one (bounded by its sign-on timeout),
    // on any thread when backgroundWaitMs >= 0, else only on the caller's. backgroundWaitMs: how
    // long the access that finds the session broken waits for the first sign-on after it.
    ReconnectingSession(std::unique_ptr<DbSession> first, Opener reopen, int retryPauseMs = 1000,
                        int backgroundWaitMs = -1);
    ~ReconnectingSession() override;

    // True: a broken session is replaced at the next access, which reports any failure itself.
    bool isOpen() const override { return true; }
    DbResult<DbRecordSet> callProcedure(const QString &name, const QStringList &arguments) override;
    DbStatus executeProcedure(const QString &name, const QStringList &arguments) override;
    DbResult<DbRecordSet> callAsThisComputer(const QString &name, const QStringList &arguments, bool readRows) override;
    DbResult<DbRecordSet> query(const QString &commandText, const QVariantList &values) override;
    DbStatus forEachRow(const QString &commandText, const QVariantList &values,
                        const std::function<bool(const QVariantList &row)> &visit) override;
    QString serverTimeQuery() const override { return m_serverTimeQuery; }
    bool serverClockIsLocal() const override { return m_serverClockIsLocal; }
    DbStatus inTransaction(const std::function<DbStatus()> &work) override;

    // How many fresh sessions were opened after the first (for the load harness and tests).
    int reconnections() const { return m_reconnections; }

private:
    struct Background;

    // The open session for this access, opening a fresh one when needed; null with the reason.
    DbSession *session(DbStatus *reason);
    DbSession *reopenHere(DbStatus *reason);
    DbSession *reopenInBackground(DbStatus *reason);
    DbSession *adopt(std::unique_ptr<DbSession> opened);

    std::unique_ptr<DbSession> m_session;
    Opener m_reopen;
    int m_retryPauseMs;
    int m_backgroundWaitMs;
    std::shared_ptr<Background> m_background; // shared with the worker, which may outlive this
    QString m_serverTimeQuery;
    bool m_serverClockIsLocal = false;
    bool m_inTransaction = false;
    int m_reconnections = 0;
    QElapsedTimer m_lastFailedOpen; // invalid while no reopening has failed since the last success
    QString m_lastOpenError;
};

#pragma once

#include "database/DbSession.h"
#include "kiosk/background/RefusedAttempt.h"
#include "kiosk/background/TerminalReport.h"

#include <functional>
#include <memory>

// The background jobs that report the kiosk to the server: its heartbeat and the attempts it
// refused, each through its procedure on a connection of this object's own. Made, used and
// destroyed on the one background thread (a connection belongs to the thread that opened it).
// A failure is logged and the report dropped, never queued: the next heartbeat carries the state.
class TerminalReporter
{
public:
    using SessionOpener = std::function<DbResult<std::unique_ptr<DbSession>>()>;

    TerminalReporter(SessionOpener opener, int intervalSeconds);

    // Sends a heartbeat with the kiosk's time now; false when it could not (logged).
    bool sendHeartbeat(const TerminalReport &report, const QDateTime &kioskNow);
    // Records a refused attempt; false when it could not (logged).
    bool sendAttempt(const RefusedAttempt &attempt);

    int heartbeatsSent() const { return m_sent; }
    int heartbeatsFailed() const { return m_failed; }

private:
    DbStatus call(const QString &procedure, const QStringList &arguments);

    SessionOpener m_opener;
    int m_intervalSeconds;
    std::unique_ptr<DbSession> m_session;
    int m_sent = 0;
    int m_failed = 0;
};

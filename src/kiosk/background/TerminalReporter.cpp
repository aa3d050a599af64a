/*
 * Sends heartbeats and refused attempts to the server as procedure calls over one session, opened
 * on first use and kept between calls. Both senders turn their data into a list of text values and
 * go through call, which returns a status. A failure is logged and reported as false, with no
 * second try for that message.
 */
#include "kiosk/background/TerminalReporter.h"

#include "database/PunchDateFormat.h"
#include "logging/LogCategories.h"

#include <QDebug>

namespace {

// An invalid time becomes a null string, which is how "no backlog" and "no punch yet" are passed
// on.
QString kioskTime(const QDateTime &t)
{
    return t.isValid() ? t.toString(PunchDateFormat::kDateTime) : QString();
}

} // namespace

TerminalReporter::TerminalReporter(SessionOpener opener, int intervalSeconds)
    : m_opener(std::move(opener)), m_intervalSeconds(intervalSeconds)
{
}

DbStatus TerminalReporter::call(const QString &procedure, const QStringList &arguments)
{
    // Covers the first call, a session dropped after a failure and one that has closed since. If
    // opening fails, its status is returned and the next call tries again.
    if (!m_session || !m_session->isOpen()) {
        auto opened = m_opener();
        if (!opened.ok())
            return opened.status;
        m_session = std::move(opened.value);
    }
    // A failed call on a session that is still open, such as an error from the procedure, keeps
    // the connection.
    const DbStatus status = m_session->callAsThisComputer(procedure, arguments, false).status;
    // A connection that failed is opened afresh next time rather than trusted again.
    if (!status.ok() && !m_session->isOpen())
        m_session.reset();
    return status;
}

bool TerminalReporter::sendHeartbeat(const TerminalReport &report, const QDateTime &kioskNow)
{
    // The values carry no names, so their order alone tells them apart.
    const DbStatus sent = call(QStringLiteral("proc_TIMEKEEPING_TerminalHeartbeat"),
                               {report.programVersion, kioskTime(report.startedAt), report.readerState,
                                report.readerDevice, kioskTime(kioskNow), QString::number(report.backlog),
                                kioskTime(report.oldestBacklog), kioskTime(report.lastPunch),
                                QString::number(m_intervalSeconds)});
    if (!sent.ok()) {
        ++m_failed;
        qCWarning(lcDatabase).noquote() << "The heartbeat was not sent (dropped; the next one carries the state):"
                                        << sent.description();
        return false;
    }
    ++m_sent;
    return true;
}

// Attempts are left out of the sent and failed counts, which cover heartbeats only.
bool TerminalReporter::sendAttempt(const RefusedAttempt &attempt)
{
    const DbStatus sent = call(QStringLiteral("proc_TIMEKEEPING_RecordRefusedAttempt"),
                               {kioskTime(attempt.at), attempt.empNum, attempt.transType, attempt.reason});
    if (!sent.ok()) {
        qCWarning(lcDatabase).noquote() << "A refused attempt (" << attempt.reason << ") was not recorded:"
                                        << sent.description();
        return false;
    }
    return true;
}

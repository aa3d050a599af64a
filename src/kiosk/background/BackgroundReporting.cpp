/*
 * Keeps the latest state of the kiosk in m_report and sends it from the worker. The setters change
 * the report under m_lock; beat, running on the worker, takes a copy and hands it to the reporter.
 * Refused attempts bypass the report and are posted as jobs of their own.
 */
#include "kiosk/background/BackgroundReporting.h"

#include "kiosk/background/BackgroundWorker.h"
#include "platform/LocalClock.h"

BackgroundReporting::BackgroundReporting(BackgroundWorker &worker, TerminalReporter::SessionOpener opener,
                                         LocalClock &clock, int intervalSeconds)
    : m_worker(worker), m_clock(clock), m_intervalSeconds(intervalSeconds)
{
    // run waits for the job to end, so capturing the constructor's parameters by reference is
    // valid here.
    m_worker.run([&] { m_reporter = std::make_unique<TerminalReporter>(std::move(opener), intervalSeconds); });
}

BackgroundReporting::~BackgroundReporting()
{
    m_worker.run([this] { m_reporter.reset(); });
}

void BackgroundReporting::start()
{
    // every first fires after a full interval, so this extra job sends the first heartbeat.
    m_worker.post([this] { beat(); });
    m_worker.every(m_intervalSeconds * 1000, [this] { beat(); });
}

void BackgroundReporting::update(const std::function<void(TerminalReport &)> &change)
{
    // The lock is held while change runs, so change must not call update or report: the mutex is
    // not recursive.
    QMutexLocker locked(&m_lock);
    change(m_report);
}

TerminalReport BackgroundReporting::report() const
{
    QMutexLocker locked(&m_lock);
    return m_report;
}

void BackgroundReporting::beat()
{
    if (m_reporter)
        m_reporter->sendHeartbeat(report(), m_clock.now());
}

void BackgroundReporting::record(const RefusedAttempt &attempt)
{
    m_worker.post([this, attempt] {
        if (m_reporter)
            m_reporter->sendAttempt(attempt);
    });
}

void BackgroundReporting::readerChanged(const QString &state, const QString &device)
{
    update([&](TerminalReport &report) {
        report.readerState = state;
        report.readerDevice = device;
    });
}

void BackgroundReporting::punchSaved(const QDateTime &at)
{
    update([&](TerminalReport &report) { report.lastPunch = at; });
}

std::pair<int, int> BackgroundReporting::heartbeatCounts()
{
    std::pair<int, int> counts;
    m_worker.run([&] { counts = {m_reporter->heartbeatsSent(), m_reporter->heartbeatsFailed()}; });
    return counts;
}

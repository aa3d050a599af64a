#pragma once

#include "kiosk/background/RefusedAttempt.h"
#include "kiosk/background/TerminalReport.h"
#include "kiosk/background/TerminalReporter.h"

#include <QMutex>

#include <memory>

class BackgroundWorker;
class LocalClock;

// The kiosk's reports to the server, run on the one background worker: a heartbeat every
// interval, and each refused attempt as it is handed over. The window's thread only updates the
// report (under a lock) and hands over attempts; it never waits for the server.
class BackgroundReporting : public KioskReports
{
public:
    // worker runs the jobs (the kiosk's shared worker); clock is the kiosk's, read on the worker.
    BackgroundReporting(BackgroundWorker &worker, TerminalReporter::SessionOpener opener, LocalClock &clock,
                        int intervalSeconds);
    // Ends the reporter's connection on the worker's thread.
    ~BackgroundReporting() override;

    // Starts the heartbeats, the first one at once.
    void start();

    // The window's side: what the next heartbeat says.
    void update(const std::function<void(TerminalReport &)> &change);
    TerminalReport report() const;

    void record(const RefusedAttempt &attempt) override;
    void readerChanged(const QString &state, const QString &device) override;
    void punchSaved(const QDateTime &at) override;

    // For the bench and tests: heartbeats sent and failed so far (read on the worker).
    std::pair<int, int> heartbeatCounts();

private:
    void beat();

    BackgroundWorker &m_worker;
    LocalClock &m_clock;
    int m_intervalSeconds;
    mutable QMutex m_lock;
    TerminalReport m_report;
    std::unique_ptr<TerminalReporter> m_reporter; // made, used and destroyed on the worker's thread
};

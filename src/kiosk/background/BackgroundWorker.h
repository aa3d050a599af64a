#pragma once

#include <QThread>

#include <functional>

class QObject;

// The kiosk's one thread for background work (forwarding kept punches, refreshing the cache):
// jobs run there one after another in the order posted, never on the window's thread, so that a
// server that does not answer never freezes the window. Whatever a job makes that holds a
// database connection is made, used and destroyed on this thread.
class BackgroundWorker
{
public:
    BackgroundWorker();
    // Runs the jobs posted so far to their end, then stops the thread.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker &) = delete;
    BackgroundWorker &operator=(const BackgroundWorker &) = delete;

    // Runs job on the worker's thread after the jobs posted before it.
    void post(std::function<void()> job);
    // Runs job on the worker's thread and waits for its end (for making and destroying the
    // worker's own objects).
    void run(const std::function<void()> &job);
    // Runs job on the worker's thread every intervalMs, the first time after intervalMs.
    void every(int intervalMs, std::function<void()> job);

    bool isWorkerThread() const { return QThread::currentThread() == &m_thread; }

private:
    QThread m_thread;
    QObject *m_context = nullptr; // lives on the thread; receives the jobs
};

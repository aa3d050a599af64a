/*
 * Runs jobs on one thread by queuing calls to m_context, an object that lives there. The thread's
 * event loop takes them in order, and the timers of every() fire in the same loop, between jobs.
 */
#include "kiosk/background/BackgroundWorker.h"

#include <QObject>
#include <QTimer>

BackgroundWorker::BackgroundWorker()
{
    m_thread.setObjectName(QStringLiteral("dtr-background"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // The context belongs to the worker's thread, so it is deleted there as the thread finishes,
    // taking its child timers with it.
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

BackgroundWorker::~BackgroundWorker()
{
    // The jobs already posted run first: a queued call behind them marks the end.
    run([this] {
        // Timers stop here, on their own thread.
        for (QTimer *timer : m_context->findChildren<QTimer *>())
            timer->stop();
    });
    m_thread.quit();
    m_thread.wait();
}

void BackgroundWorker::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

void BackgroundWorker::run(const std::function<void()> &job)
{
    // A blocking queued call from the worker to itself would wait forever, so the job runs
    // directly, ahead of those still queued.
    if (isWorkerThread()) {
        job();
        return;
    }
    QMetaObject::invokeMethod(m_context, job, Qt::BlockingQueuedConnection);
}

void BackgroundWorker::every(int intervalMs, std::function<void()> job)
{
    post([this, intervalMs, job = std::move(job)] {
        // Created inside the job because a QTimer has to be started on the thread it lives on.
        auto *timer = new QTimer(m_context);
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, m_context, job);
        timer->start();
    });
}

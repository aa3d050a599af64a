#include "platform/QtKioskTimer.h"

QtKioskTimer::QtKioskTimer(int intervalMs)
{
    m_timer.setInterval(intervalMs);
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_tick)
            m_tick();
    });
}

void QtKioskTimer::setEnabled(bool on)
{
    // QTimer::start() on a running timer would restart the countdown.
    if (on && !m_timer.isActive())
        m_timer.start();
    else if (!on)
        m_timer.stop();
}

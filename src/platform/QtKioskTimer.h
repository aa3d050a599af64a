/*
 * Wraps a QTimer whose timeouts call a replaceable handler.
 */
#pragma once

#include "platform/KioskTimer.h"

#include <QTimer>

// A KioskTimer on a QTimer of the event loop.
class QtKioskTimer : public KioskTimer
{
public:
    explicit QtKioskTimer(int intervalMs);

    void setEnabled(bool on) override;
    bool isEnabled() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    void setHandler(std::function<void()> tick) override { m_tick = std::move(tick); }

private:
    QTimer m_timer;
    // Looked up at each timeout, so a newly set handler is used from the next tick; while empty,
    // ticks do nothing.
    std::function<void()> m_tick;
};

#pragma once

#include "platform/TimerFactory.h"

// Timers of the Qt event loop.
class QtTimerFactory : public TimerFactory
{
public:
    std::unique_ptr<KioskTimer> createTimer(const QString &name, int intervalMs) override;
};

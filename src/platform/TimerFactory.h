#pragma once

#include "platform/KioskTimer.h"

#include <QString>
#include <memory>

// Makes the window's timers. The program's timers tick with the event loop;
// tests keep them by name and fire them without waiting.
class TimerFactory
{
public:
    virtual ~TimerFactory() = default;
    // A new timer, switched off; cannot fail.
    virtual std::unique_ptr<KioskTimer> createTimer(const QString &name, int intervalMs) = 0;
};

/*
 * Creates event-loop timers from the interval alone; the name is ignored.
 */
#include "platform/QtTimerFactory.h"

#include "platform/QtKioskTimer.h"

std::unique_ptr<KioskTimer> QtTimerFactory::createTimer(const QString &, int intervalMs)
{
    return std::make_unique<QtKioskTimer>(intervalMs);
}

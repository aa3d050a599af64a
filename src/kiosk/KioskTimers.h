#pragma once

#include "platform/KioskTimer.h"

#include <memory>

// The window's four timers (intervals 1, 5, 7 and 11 seconds).
struct KioskTimers
{
    std::unique_ptr<KioskTimer> tmrAnalog;
    std::unique_ptr<KioskTimer> tmrList;
    std::unique_ptr<KioskTimer> tmrMessage;
    std::unique_ptr<KioskTimer> tmrLogs;
};

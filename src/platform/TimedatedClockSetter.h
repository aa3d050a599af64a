#pragma once

#include "platform/SystemClockSetter.h"

// Asks systemd-timedated over the system bus to set the clock; where there is no
// such service, tries clock_settime (needs CAP_SYS_TIME). Neither result is examined.
class TimedatedClockSetter : public SystemClockSetter
{
public:
    void setLocalTime(const LocalTimeRecord &time) override;
};

#pragma once

#include "platform/SystemClockSetter.h"

// Asks systemd-timedated over the system bus to set the clock and waits for its answer; where
// there is no such service, tries clock_settime (needs CAP_SYS_TIME). A refusal comes back with
// the service's or the system's reason.
class TimedatedClockSetter : public SystemClockSetter
{
public:
    Status setLocalTime(const LocalTimeRecord &time) override;
};

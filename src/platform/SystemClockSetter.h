#pragma once

#include "common/Status.h"

#include <cstdint>

// The local date and time handed to the operating system, field by field in
// this order. Day of week and milliseconds are carried but never filled.
struct LocalTimeRecord
{
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    friend bool operator==(const LocalTimeRecord &, const LocalTimeRecord &) = default;
};

// Sets the computer's local date and time. A refusal by the system (a missing
// right) leaves the clock as it was and comes back as a failure with its reason.
class SystemClockSetter
{
public:
    virtual ~SystemClockSetter() = default;
    virtual Status setLocalTime(const LocalTimeRecord &time) = 0;
};

#pragma once

#include <QDateTime>

// The computer's local date and time. The program reads the system clock;
// tests set and move the time.
class LocalClock
{
public:
    virtual ~LocalClock() = default;
    // Local date and time now, to the second or finer; cannot fail.
    virtual QDateTime now() const = 0;
};

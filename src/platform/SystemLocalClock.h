#pragma once

#include "platform/LocalClock.h"

// The system clock in the computer's time zone.
class SystemLocalClock : public LocalClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

#pragma once

#include <functional>

// A window timer: a fixed interval, an on/off switch and a tick handler.
// Switching on a timer that is already on keeps its countdown; only off and
// then on starts the interval anew.
class KioskTimer
{
public:
    virtual ~KioskTimer() = default;
    // Cannot fail.
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual int interval() const = 0;
    // The handler runs on the user-interface thread at every tick while the timer is on.
    virtual void setHandler(std::function<void()> tick) = 0;
};

#pragma once

// The points where a long step lets the window's pending events (keys, ticks,
// paints) run before it goes on.
class PendingEvents
{
public:
    virtual ~PendingEvents() = default;
    // Runs what is pending now, once; cannot fail. Handlers run inside this call.
    virtual void run() = 0;
};

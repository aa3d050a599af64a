#pragma once

#include "platform/PendingEvents.h"

// The toolkit's own event processing.
class QtPendingEvents : public PendingEvents
{
public:
    void run() override;
};

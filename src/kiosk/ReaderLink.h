#pragma once

#include "common/Status.h"

#include <functional>
#include <memory>

class FingerprintHost;

// The link between the kiosk screen and the fingerprint reader, opened as the
// last two steps of the screen's start-up. Samples, matches and device events
// reach the screen through its FingerprintHost.
class ReaderLink
{
public:
    virtual ~ReaderLink() = default;
    // Opens the devices and chooses the reader; reports its own failures on
    // the status line and never fails to its caller.
    virtual void OpenFP() = 0;
    // Subscribes to the chosen reader, or shows "Device disconnected. Check
    // connection." when there is none. A failure of the subscription itself
    // comes back for the start-up's error box.
    virtual Status SubscribeFP() = 0;
};

using ReaderLinkFactory = std::function<std::unique_ptr<ReaderLink>(FingerprintHost &)>;

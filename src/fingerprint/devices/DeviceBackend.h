#pragma once

#include "fingerprint/devices/ReaderDevice.h"

#include <QString>
#include <memory>

namespace fpsdk {

struct DevicesCreateResult
{
    std::unique_ptr<ReaderDevices> devices;
    QString error;   // set when the collection could not be created
};

// Creates the devices collection of one reader backend.
class DeviceBackend
{
public:
    virtual ~DeviceBackend() = default;
    // Fails when the backend's library or service is not available.
    virtual DevicesCreateResult createDevices() = 0;
};

} // namespace fpsdk

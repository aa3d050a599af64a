/*
 * Gives the two abstract reader classes their out-of-line defaulted destructors.
 */
#include "fingerprint/devices/ReaderDevice.h"

namespace fpsdk {

ReaderDevice::~ReaderDevice() = default;
ReaderDevices::~ReaderDevices() = default;

} // namespace fpsdk

#pragma once

#include "fingerprint/sdk/Minutia.h"
#include "fingerprint/sdk/Status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fpsdk {

// ISO/IEC 19794-2:2005 finger minutiae record ("FMR\0", version " 20\0", big-endian fields,
// 6 bytes per minutia). Only the first finger view is kept; the others are still checked.
class IsoRecord
{
public:
    // Strict reading: any truncation, inconsistency or minutia outside the declared image
    // gives a non-zero status and leaves `out` untouched. Never allocates more than the
    // input's size implies.
    static Status read(const std::uint8_t *data, std::size_t size, MinutiaeSet &out);

    // Writes one finger view with at most 255 minutiae (the format's limit); never fails.
    static std::vector<std::uint8_t> write(const MinutiaeSet &set);

    // Angle conversions between image radians and the record's units of 360/256 degrees
    // (counter-clockwise as seen on screen).
    static int angleToIso(double angle);
    static double angleFromIso(int units);
};

} // namespace fpsdk

#pragma once

#include "fingerprint/sdk/GreyImage.h"

namespace fpsdk {

// Reduces binary ridges (1) to 8-connected lines one pixel wide; never fails.
class Thinning
{
public:
    static void thin(Grid<std::uint8_t> &ridges);
};

} // namespace fpsdk

#pragma once

#include "RawSample.h"
#include "Sample.h"
#include "Status.h"

namespace fpsdk {

// Turns what a reader delivers into a sample ready for feature extraction: grey, 500 dpi,
// with a finger area in it.
class RawSampleProcessor
{
public:
    // EmptySample, TooSmall (under 64 pixels a side), TooLarge (over 4000) or NoRidges (no
    // finger area) leave `out` empty; Ok fills it.
    Status convert(const RawSample &raw, Sample &out) const;
};

} // namespace fpsdk

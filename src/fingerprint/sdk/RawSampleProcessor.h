#pragma once

#include "fingerprint/sdk/RawSample.h"
#include "fingerprint/sdk/Sample.h"
#include "fingerprint/sdk/Status.h"

namespace fpsdk {

// Turns what a reader delivers into a sample ready for feature extraction: grey, 500 dpi,
// with a finger area in it.
class RawSampleProcessor
{
public:
    // EmptySample, TooSmall (under 64 pixels a side), TooLarge (over 4000, or over kMaxSide at
    // 500 dpi) or NoRidges (no finger area, or one larger than any finger: noise, a photo) leave
    // `out` empty; Ok fills it.
    Status convert(const RawSample &raw, Sample &out) const;

    // Longest side at 500 dpi: 10 cm, more than any reader's window for fingers. Larger
    // pictures are refused before any work, so that none costs more than a fraction of a second.
    static constexpr int kMaxSide = 2000;
};

} // namespace fpsdk

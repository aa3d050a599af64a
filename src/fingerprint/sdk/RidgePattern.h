#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/Segmentation.h"

namespace fpsdk {

// Whether the finger area of a picture shows a finger's ridges at all. The segmentation takes
// any strongly textured part of a picture for the finger, and the oriented filtering then draws
// ridges (and finds minutiae) in whatever it is given: random noise gives a hundred minutiae,
// printed text as many. What none of those pictures shows together is a finger's ridges: a
// flow that turns only gradually from place to place, a grey profile across the flow that
// repeats at one ridge spacing (rather than a single edge of a shape), and a flow that bends
// somewhere (no finger is a field of straight lines of one exact spacing).
struct RidgePattern
{
    int blocks = 0;            // finger blocks looked at (every second one each way)
    float flowContinuity = 0;  // mean agreement of neighbouring blocks' ridge directions (cos of twice the difference)
    float periodic = 0;        // share of blocks whose profile across the ridges has one clear ridge period
    float lowFrequency = 0;    // median share of a profile's energy slower than any ridge period: edges of shapes
    float straightness = 0;    // 1 when every block's ridges run the same way, 0 when they turn all round
    float periodSpread = 0;    // interquartile range of the clear blocks' periods over their median

    // Measures the finger area of a picture: `normalized` the locally normalised grey picture,
    // `field` the orientation as computed (before any smoothing). Never fails: an empty area
    // gives blocks == 0.
    static RidgePattern measure(const FloatGrid &normalized, const OrientationField &field, const Segmentation &area);

    // False for an area that shows no finger's ridges (noise, text, a photo, straight stripes).
    bool isFinger() const;

    // The bars, with their margins on the real sample sets (240 impressions of three sensors)
    // and the synthetic prints on one side and noise, photo-like pictures, printed text and
    // stripes at readers' sizes on the other (docs/fingerprint.md):
    // real prints 0.785 or more, text at most 0.54, noise 0.41;
    static constexpr float kMinFlowContinuity = 0.65f;
    // real prints 0.50 or more, noise at most 0.11;
    static constexpr float kMinPeriodic = 0.3f;
    // real prints at most 0.143, photo-like pictures 0.30 or more;
    static constexpr float kMaxLowFrequency = 0.22f;
    // straight stripes 1.0 and a spread of 0.002 at most, real prints at most 0.79 and 0.08 or more.
    static constexpr float kMaxStraightness = 0.95f;
    static constexpr float kMinStraightSpread = 0.04f;
};

} // namespace fpsdk

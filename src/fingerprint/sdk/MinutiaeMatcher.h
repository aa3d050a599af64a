#pragma once

#include "fingerprint/sdk/CylinderSet.h"

namespace fpsdk {

// Similarity of two fingers from their cylinders: the best local matches are taken and then
// kept only as far as they agree with each other geometrically (distances and angles between
// the matched minutiae), so that scattered chance resemblances do not add up.
class MinutiaeMatcher
{
public:
    // Score in [0, 1]; 0 when either side has no usable minutiae. Never fails.
    static double score(const CylinderSet &a, const CylinderSet &b);
};

} // namespace fpsdk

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

    // How a score came about, for benchmarks that explain the highest impostors.
    struct Breakdown {
        double score = 0;
        double local = 0;   // the relaxed similarity of the most consistent pairs
        double global = 0;  // the best placement's agreement beyond chance
        double spacing = 1; // the most supported pairs' ridge spacing agreement (factor)
        double placementFactor = 1; // the best placement's spacing and flow agreement (factor)
        int pairs = 0;      // pairs taken into the consolidation
        int minutiaeA = 0;
        int minutiaeB = 0;
        int matched = 0;    // under the best placement
        int sharedA = 0;
        int sharedB = 0;
        double chance = 0;
        double spacingRatio = 1;        // the matched minutiae's period ratio (A over B, median)
        double overlapSpacingRatio = 1; // the shared areas' median period ratio
        double flow = 1;                // mean flow agreement of the matched minutiae (cos 2 x difference)
        int flowPairs = 0;
        double field = 1; // ridge flow agreement over the whole shared area
        int fieldCells = 0;
    };
    static Breakdown explain(const CylinderSet &a, const CylinderSet &b);

private:
    static double evaluate(const CylinderSet &a, const CylinderSet &b, Breakdown *why);
};

} // namespace fpsdk

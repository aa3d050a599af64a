#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "fingerprint/sdk/Minutia.h"
#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/RidgeFrequency.h"
#include "fingerprint/sdk/Segmentation.h"

#include <vector>

namespace fpsdk {

// Finds ridge endings and bifurcations on a thinned ridge picture and removes the false ones
// that breaks, spurs, bridges, noise and the finger's outline leave behind.
class MinutiaeDetector
{
public:
    // `skeleton` is modified (spurs are pruned). `frequency` sets the scale of the false-pair
    // tests (they count in ridge periods). `contrast` (per block, see GaborEnhancer::contrast)
    // marks where the picture does not bear the skeleton out: nothing is detected there.
    // Never fails; may return no minutiae.
    static std::vector<Minutia> detect(Grid<std::uint8_t> &skeleton, const OrientationField &field,
                                       const Segmentation &area, const RidgeFrequency &frequency,
                                       const FloatGrid &contrast);

    // Blocks whose ridge contrast is under this share of the finger's median hold no minutiae.
    static constexpr float kMinContrast = 0.15f;

    static constexpr int kMaxMinutiae = 100;
};

} // namespace fpsdk

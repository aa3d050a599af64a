#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "fingerprint/sdk/Minutia.h"
#include "fingerprint/sdk/Sample.h"
#include "fingerprint/sdk/Status.h"
#include "fingerprint/sdk/Template.h"

namespace fpsdk {

// Minutiae extraction: finger area, orientation, ridge period, oriented filtering, thinning,
// minutiae and their clean-up.
class FeatureExtractor
{
public:
    enum TemplateType { Enrollment = 1, Verification = 2 };

    // NoSample for an empty sample, NoRidges when no finger area is found, NotAFinger when the
    // area's texture is no finger's ridges (RidgePattern), TooFewMinutiae under 3 minutiae; on
    // any failure `out` becomes empty. Deterministic.
    Status extract(const Sample &sample, int templateType, Template &out) const;

    // The stages, for tools and tests: the minutiae of a 500 dpi grey picture, and optionally
    // the thinned ridges they were found on.
    static Status minutiae(const GreyImage &image, MinutiaeSet &out, Grid<std::uint8_t> *skeleton = nullptr);
    static Status minutiae(const Sample &sample, MinutiaeSet &out, Grid<std::uint8_t> *skeleton = nullptr);

    static constexpr int kMinMinutiae = 3;
};

} // namespace fpsdk

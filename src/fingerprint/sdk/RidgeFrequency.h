#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/Segmentation.h"

namespace fpsdk {

// Ridge period (pixels from ridge to ridge) per block.
class RidgeFrequency
{
public:
    // Estimates the period from the grey profile across the ridges of each finger block;
    // blocks without a clear estimate take their neighbours' or the finger's median.
    static RidgeFrequency compute(const FloatGrid &normalized, const OrientationField &field,
                                  const Segmentation &area);

    float periodAt(int x, int y) const;
    float medianPeriod() const { return m_median; }

    static constexpr float kMinPeriod = 5.0f;
    static constexpr float kMaxPeriod = 15.0f;

private:
    FloatGrid m_period;
    float m_median = 9.0f;
};

} // namespace fpsdk

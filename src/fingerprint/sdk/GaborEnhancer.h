#pragma once

#include "GreyImage.h"
#include "OrientationField.h"
#include "RidgeFrequency.h"
#include "Segmentation.h"

namespace fpsdk {

// Oriented band-pass filtering along the ridges, then binarisation: 1 = ridge.
class GaborEnhancer
{
public:
    // Filters the finger area with a bank of even Gabor kernels chosen per pixel by the local
    // orientation and period; pixels outside the area are 0. Never fails.
    static Grid<std::uint8_t> ridges(const FloatGrid &normalized, const OrientationField &field,
                                     const RidgeFrequency &frequency, const Segmentation &area);
};

} // namespace fpsdk

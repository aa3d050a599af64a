#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/RidgeFrequency.h"
#include "fingerprint/sdk/Segmentation.h"

#include <cstddef>
#include <vector>

namespace fpsdk {

// Oriented band-pass filtering along the ridges, then binarisation: 1 = ridge.
class GaborEnhancer
{
public:
    // Blocks whose contrast (below) is under this show their ridges weakly.
    static constexpr float kWeakContrast = 0.5f;

    // What both filterings of a picture work from: its padded copy and the kernel orientation
    // per 4 x 4 pixels. Kept between pictures, it reuses its storage.
    struct Input {
        std::vector<float> padded;
        std::size_t stride = 0; // of `padded`
        int width = 0, height = 0; // of the picture
        Grid<std::uint8_t> orientation;
    };
    // Fills `input` for the normalised picture and its orientation field. Never fails.
    static void prepare(const FloatGrid &normalized, const OrientationField &field, Input &input);

    // Filters the finger area with a bank of even Gabor kernels chosen per pixel by the local
    // orientation and period; pixels outside the area are 0. Never fails.
    static Grid<std::uint8_t> ridges(const Input &input, const RidgeFrequency &frequency, const Segmentation &area);

    // Filters again, in place, the blocks of `ridges` whose `contrast` is under kWeakContrast,
    // with kernels that smooth longer along the ridge: a dry print breaks its ridges into rows
    // of dots, and the longer kernels join them. Other pixels stay as they are.
    static void refilterWeak(const Input &input, const RidgeFrequency &frequency, const Segmentation &area,
                             const FloatGrid &contrast, Grid<std::uint8_t> &ridges);

    // How well the picture shows the ridges the filter drew, per block of the orientation
    // field: the mean grey of the valley pixels minus that of the ridge pixels in a 16 x 16
    // window, over the same difference's median on the finger. Near 0 where ink fills the
    // valleys (blotches) or where the filter drew ridges on a blank or flat patch; 0 outside
    // the finger area.
    static FloatGrid contrast(const GreyImage &image, const Grid<std::uint8_t> &ridges, const Segmentation &area);
};

} // namespace fpsdk

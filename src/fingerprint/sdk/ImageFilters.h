#pragma once

#include "GreyImage.h"

namespace fpsdk {

// Small image operations shared by the extraction stages; none of them fails.
class ImageFilters
{
public:
    static FloatGrid toFloat(const GreyImage &image);
    // Separable Gaussian blur with edge clamping.
    static FloatGrid gaussianBlur(const FloatGrid &in, float sigma);
    // Sobel gradients divided by 8, so they are in grey levels per pixel.
    static void sobel(const FloatGrid &in, FloatGrid &gx, FloatGrid &gy);
    // (v - local mean) / local deviation over a (2r+1)^2 window, clamped to [-3, 3].
    static FloatGrid localNormalize(const FloatGrid &in, int radius);
    // Bilinear sample with edge clamping.
    static float sample(const FloatGrid &in, float x, float y);
    // Bilinear resampling to the given size.
    static GreyImage resize(const GreyImage &in, int width, int height);
};

} // namespace fpsdk

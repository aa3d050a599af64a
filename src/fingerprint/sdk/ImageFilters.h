#pragma once

#include "fingerprint/sdk/GreyImage.h"

#include <algorithm>

namespace fpsdk {

// Small image operations shared by the extraction stages; none of them fails.
class ImageFilters
{
public:
    static FloatGrid toFloat(const GreyImage &image);
    // Separable Gaussian blur with edge clamping. The forms with an output grid reuse its
    // storage, so a caller that keeps the grid between pictures allocates nothing.
    static FloatGrid gaussianBlur(const FloatGrid &in, float sigma);
    static void gaussianBlur(const FloatGrid &in, float sigma, FloatGrid &out);
    // Sobel gradients divided by 8, so they are in grey levels per pixel.
    static void sobel(const FloatGrid &in, FloatGrid &gx, FloatGrid &gy);
    // (v - local mean) / local deviation over a (2r+1)^2 window, clamped to [-3, 3].
    static FloatGrid localNormalize(const GreyImage &in, int radius);
    static void localNormalize(const GreyImage &in, int radius, FloatGrid &out);
    // Bilinear sample with edge clamping.
    static float sample(const FloatGrid &in, float x, float y);
    // Bilinear resampling to the given size.
    static GreyImage resize(const GreyImage &in, int width, int height);
};

inline float ImageFilters::sample(const FloatGrid &in, float x, float y)
{
    x = std::clamp(x, 0.0f, float(in.width - 1));
    y = std::clamp(y, 0.0f, float(in.height - 1));
    const int x0 = std::min(int(x), in.width - 2 < 0 ? 0 : in.width - 2);
    const int y0 = std::min(int(y), in.height - 2 < 0 ? 0 : in.height - 2);
    const int x1 = std::min(x0 + 1, in.width - 1), y1 = std::min(y0 + 1, in.height - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const float top = in.at(x0, y0) * (1 - fx) + in.at(x1, y0) * fx;
    const float bottom = in.at(x0, y1) * (1 - fx) + in.at(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

} // namespace fpsdk

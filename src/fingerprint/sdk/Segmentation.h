#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "fingerprint/sdk/OrientationField.h"

namespace fpsdk {

// The finger area: which blocks hold ridges, and how far each pixel lies inside it.
class Segmentation
{
public:
    // Marks blocks by gradient energy and coherence, then keeps the largest region with its
    // holes filled. An image without ridges gives an empty area (foregroundBlocks() == 0).
    static Segmentation compute(const OrientationField &field, int width, int height);

    const Grid<std::uint8_t> &blockMask() const { return m_blocks; }
    int foregroundBlocks() const { return m_count; }

    // No finger covers more than 40 x 40 mm of a reader (a rolled thumb covers less): at 500 dpi
    // that is this many blocks. A larger area is noise, a photo or a pattern, and would only
    // cost time to search for minutiae.
    static constexpr int kMaxFingerBlocks = (800 / OrientationField::kBlock) * (800 / OrientationField::kBlock);
    bool isForeground(int x, int y) const { return m_depth.contains(x, y) && m_depth.at(x, y) > 0; }
    // Distance in pixels from (x, y) to the nearest background pixel (0 outside).
    float depth(int x, int y) const { return m_depth.contains(x, y) ? m_depth.at(x, y) : 0.0f; }
    // The depths of all pixels, for loops over whole rows (a pixel is in the area where > 0).
    const FloatGrid &depthMap() const { return m_depth; }

private:
    Grid<std::uint8_t> m_blocks;
    FloatGrid m_depth;
    int m_count = 0;
};

} // namespace fpsdk

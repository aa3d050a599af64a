#pragma once

#include "fingerprint/sdk/GreyImage.h"

namespace fpsdk {

// Ridge orientation, its coherence and the gradient energy per block of 8x8 pixels.
class OrientationField
{
public:
    static constexpr int kBlock = 8;

    // Computes the field from the grey picture (as floats); never fails.
    static OrientationField compute(const FloatGrid &image);

    int blocksX() const { return m_angle.width; }
    int blocksY() const { return m_angle.height; }
    // Ridge direction of a block in [0, pi) (image axes).
    float blockAngle(int bx, int by) const { return m_angle.at(bx, by); }
    float blockCoherence(int bx, int by) const { return m_coherence.at(bx, by); }
    float blockEnergy(int bx, int by) const { return m_energy.at(bx, by); }
    // Ridge direction at a pixel, interpolated between block centres.
    float angleAt(float x, float y) const;
    float coherenceAt(int x, int y) const;

    // Smooths the direction vectors again, more strongly where coherence is low; blocks
    // outside `mask` do not contribute.
    void smooth(const Grid<std::uint8_t> &mask);

private:
    FloatGrid m_angle;
    FloatGrid m_coherence;
    FloatGrid m_energy;
    FloatGrid m_cos2; // smoothed doubled-angle vector of the gradients
    FloatGrid m_sin2;
};

} // namespace fpsdk

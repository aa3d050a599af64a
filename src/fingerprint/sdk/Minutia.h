#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fpsdk {

// Ridge orientation samples around a minutia (see MinutiaFlow): rings of 8, 12, 16 and 20 points,
// each an orientation relative to the minutia's direction in kFlowLevels steps of a half turn.
constexpr int kFlowSamples = 56;
constexpr int kFlowLevels = 15;
constexpr std::uint8_t kFlowUnknown = 0xff; // off the finger, or where the flow is unclear
constexpr int kFlowBytes = kFlowSamples / 2;   // two samples a byte
static_assert(kFlowSamples % 2 == 0);

enum class MinutiaType : int { Other = 0, RidgeEnding = 1, Bifurcation = 2 };

// One minutia in image pixels (origin top left, y downwards). The angle is in radians in
// image axes: the direction vector is (cos angle, sin angle), so it turns clockwise on screen.
// A ridge ending points away from its ridge; a bifurcation points along its stem.
struct Minutia {
    int x = 0;
    int y = 0;
    double angle = 0.0;
    MinutiaType type = MinutiaType::Other;
    int quality = 0; // 0 unknown, 1..100
    // Ridge period around the minutia in tenths of a pixel of the set's resolution; 0 unknown
    // (records of other extractors carry none).
    int period = 0;
    // Ridge orientation around it, two samples a byte as the record holds them (the first in
    // the high half, 15 for an unknown one); all unknown where the record had none (records of
    // other extractors, or stored before the flow was). Packed: a registered company's minutiae
    // are many.
    std::array<std::uint8_t, kFlowBytes> flow = allUnknown();

    // Sample k: 0 .. kFlowLevels - 1, or kFlowUnknown.
    std::uint8_t flowSample(int k) const
    {
        const int v = k % 2 ? flow[std::size_t(k / 2)] & 15 : flow[std::size_t(k / 2)] >> 4;
        return v < kFlowLevels ? std::uint8_t(v) : kFlowUnknown;
    }
    void setFlowSample(int k, std::uint8_t value)
    {
        const unsigned v = value < kFlowLevels ? value : 15u;
        std::uint8_t &b = flow[std::size_t(k / 2)];
        b = std::uint8_t(k % 2 ? (b & 0xf0u) | v : (b & 0x0fu) | v << 4);
    }
    bool hasFlow() const { return flow != allUnknown(); }
    static std::array<std::uint8_t, kFlowBytes> allUnknown()
    {
        std::array<std::uint8_t, kFlowBytes> a;
        a.fill(0xff);
        return a;
    }
};

// The minutiae of one finger view with the frame they were taken in.
struct MinutiaeSet {
    int width = 0;          // image width in pixels
    int height = 0;         // image height in pixels
    int xResolution = 197;  // pixels per centimetre (197 is 500 dpi)
    int yResolution = 197;
    int fingerPosition = 0;
    int fingerQuality = 0;
    std::vector<Minutia> minutiae;
};

} // namespace fpsdk

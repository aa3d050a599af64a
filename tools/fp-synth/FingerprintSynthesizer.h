#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "fingerprint/sdk/RawSample.h"

#include <QImage>

#include <cstdint>

namespace fpsynth {

// Synthetic fingerprints at 500 dpi. A master print is the finger itself: a pattern class
// (loop, whorl, double loop, plain or tented arch) in about the shares real fingers have,
// an orientation field from its cores and deltas, bent and wavering a little as no real
// finger follows its pattern exactly, a ridge period that differs between fingers and across
// one finger, ridges grown from a few dots by repeated oriented filtering, and minutiae that
// no flow asks for (short ridges, short valleys, endings beside forks) at random places. An
// impression is one placement of that finger on a reader: moved, turned, elastically
// distorted, pressed harder or lighter, noisy and possibly only partly in contact. Everything
// is a function of the seed (and impression number): same numbers, same picture.
class FingerprintSynthesizer
{
public:
    static constexpr int kMasterWidth = 320;
    static constexpr int kMasterHeight = 400;
    static constexpr int kImpressionWidth = 300;
    static constexpr int kImpressionHeight = 360;

    // Ridge field of the master of `seed`, values in [-1, 1], ridges negative. Never fails.
    static fpsdk::FloatGrid masterField(std::uint64_t seed);
    // The same finger with its ridges `ridgePeriod` pixels apart on average (6..13.5; another
    // value is brought into that range) instead of the drawn 8.5..11.5: fingers of children
    // and adults, or of different sensors' scales, side by side.
    static fpsdk::FloatGrid masterField(std::uint64_t seed, double ridgePeriod);
    // The master as a clean grey picture (ridges dark on white).
    static fpsdk::GreyImage masterPrint(std::uint64_t seed);
    // Impression number `impression` (any integer) of the master of `seed`.
    static fpsdk::GreyImage impression(std::uint64_t seed, int impression);
    // The same impression from an already computed master field (faster for many impressions).
    static fpsdk::GreyImage impression(const fpsdk::FloatGrid &master, std::uint64_t seed, int impression);

    // Conveniences for callers that want Qt images or reader samples.
    static QImage toQImage(const fpsdk::GreyImage &image);
    static fpsdk::RawSample impressionSample(std::uint64_t seed, int impression);
};

} // namespace fpsynth

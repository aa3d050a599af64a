#pragma once

#include "fingerprint/sdk/GreyImage.h"

#include <cstdint>

namespace fpsynth {

// Pictures that hold no finger, or a finger lost in a large frame: what a faulty reader, a
// wrong file or a hostile caller might hand the engine. Deterministic for a seed. Never fail.
class HostilePictures
{
public:
    // Every pixel an independent grey 0..255.
    static fpsdk::GreyImage noise(int width, int height, std::uint64_t seed);
    // Shaded background, overlapping lit shapes, soft texture and a little sensor noise: a photo
    // of a room or a face rather than of a finger.
    static fpsdk::GreyImage photo(int width, int height, std::uint64_t seed);
    // One grey everywhere.
    static fpsdk::GreyImage blank(int width, int height, std::uint8_t grey);
    // Rings around the centre whose spacing passes through every ridge period a finger has:
    // coherent, ridge-like texture over the whole picture.
    static fpsdk::GreyImage rings(int width, int height);
    // Lines of printed capitals, dark on light, each stroke `stroke` pixels wide (3: about a
    // ridge's width; 6: a 10-point letter at 500 dpi): a page of a letter or a form on the reader.
    static fpsdk::GreyImage text(int width, int height, std::uint64_t seed, int stroke = 3);
    // Parallel straight lines `period` pixels apart at `angleDegrees` (0: vertical lines): as
    // coherent as ridges and of a ridge's spacing, but without a single ending or fork.
    static fpsdk::GreyImage stripes(int width, int height, double period, double angleDegrees);
    // `finger` in the middle of a white picture of the given size (cut when it is larger).
    static fpsdk::GreyImage framed(const fpsdk::GreyImage &finger, int width, int height);
};

} // namespace fpsynth

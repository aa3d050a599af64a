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
    // `finger` in the middle of a white picture of the given size (cut when it is larger).
    static fpsdk::GreyImage framed(const fpsdk::GreyImage &finger, int width, int height);
};

} // namespace fpsynth

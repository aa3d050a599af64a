#include "fp-synth/HostilePictures.h"

#include "fp-synth/SynthRandom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace fpsynth {

using fpsdk::GreyImage;

GreyImage HostilePictures::noise(int width, int height, std::uint64_t seed)
{
    GreyImage img(width, height);
    SynthRandom rng(seed);
    for (auto &p : img.data)
        p = std::uint8_t(rng.next() >> 56);
    return img;
}

GreyImage HostilePictures::photo(int width, int height, std::uint64_t seed)
{
    SynthRandom rng(seed);
    std::vector<float> v(std::size_t(width) * std::size_t(height));
    // Light falling from one side.
    const double gx = rng.uniform(-60, 60) / width, gy = rng.uniform(-60, 60) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v[std::size_t(y) * std::size_t(width) + std::size_t(x)] = float(128 + gx * x + gy * y);
    // Shapes: ellipses and boxes of their own grey, some with a soft edge.
    const int shapes = 24;
    for (int s = 0; s < shapes; ++s) {
        const double cx = rng.uniform(0, width), cy = rng.uniform(0, height);
        const double rx = rng.uniform(0.03, 0.3) * width, ry = rng.uniform(0.03, 0.3) * height;
        const float grey = float(rng.uniform(10, 245));
        const bool box = rng.uniform(0, 1) < 0.4;
        const double soft = rng.uniform(0.5, 8);
        const int x0 = std::max(0, int(cx - rx - soft)), x1 = std::min(width - 1, int(cx + rx + soft));
        const int y0 = std::max(0, int(cy - ry - soft)), y1 = std::min(height - 1, int(cy + ry + soft));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                const double inside = box ? 1 - std::max(std::fabs(dx), std::fabs(dy)) : 1 - std::sqrt(dx * dx + dy * dy);
                const double w = std::clamp(inside * std::min(rx, ry) / soft, 0.0, 1.0);
                float &p = v[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                p = float(p * (1 - w) + grey * w);
            }
    }
    // Soft texture (cloth, skin) and a little sensor noise.
    const double f1 = rng.uniform(0.01, 0.05), f2 = rng.uniform(0.01, 0.05);
    GreyImage img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double texture = 6 * std::sin(f1 * x + 3 * std::sin(f2 * y));
            const double sensor = 3 * rng.normal();
            const double g = v[std::size_t(y) * std::size_t(width) + std::size_t(x)] + texture + sensor;
            img.at(x, y) = std::uint8_t(std::clamp(std::lround(g), 0L, 255L));
        }
    return img;
}

GreyImage HostilePictures::blank(int width, int height, std::uint8_t grey) { return GreyImage(width, height, grey); }

GreyImage HostilePictures::rings(int width, int height)
{
    // The phase grows with the square of the radius, so the spacing shrinks outwards; it is
    // chosen to pass from about 16 pixels near the centre to about 4 at the far corner.
    GreyImage img(width, height);
    const double cx = width / 2.0, cy = height / 2.0;
    const double rmax = std::hypot(cx, cy);
    constexpr double kPi = 3.14159265358979323846;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double r = std::hypot(x - cx, y - cy);
            // Spacing 16 px at r = 0 falling to 4 px at rmax: the local frequency 1/16 + (1/4 - 1/16) r / rmax.
            const double phase = 2 * kPi * (r / 16 + (1.0 / 4 - 1.0 / 16) * r * r / (2 * rmax));
            img.at(x, y) = std::uint8_t(std::lround(128 + 100 * std::cos(phase)));
        }
    return img;
}

GreyImage HostilePictures::framed(const GreyImage &finger, int width, int height)
{
    GreyImage img(width, height, 255);
    const int ox = (width - finger.width) / 2, oy = (height - finger.height) / 2;
    for (int y = 0; y < finger.height; ++y)
        for (int x = 0; x < finger.width; ++x)
            if (img.contains(x + ox, y + oy))
                img.at(x + ox, y + oy) = finger.at(x, y);
    return img;
}

} // namespace fpsynth

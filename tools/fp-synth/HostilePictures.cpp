#include "fp-synth/HostilePictures.h"

#include "fp-synth/SynthRandom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace fpsynth {

using fpsdk::GreyImage;

namespace {

// Capitals A-Z on a 5 x 7 grid, a row a byte (the highest of the five bits on the left): no
// font of the system is needed, so a seed gives the same page everywhere.
constexpr std::uint8_t kGlyphs[26][7] = {
    {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}, {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e},
    {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}, {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e},
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}, {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10},
    {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}, {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11},
    {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c},
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f},
    {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
    {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}, {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10},
    {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}, {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11},
    {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}, {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04},
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a}, {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11},
    {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f},
};

} // namespace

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

GreyImage HostilePictures::text(int width, int height, std::uint64_t seed, int stroke)
{
    SynthRandom rng(seed);
    stroke = std::max(1, stroke);
    constexpr int kPaper = 228, kInk = 30;
    std::vector<int> ink(std::size_t(width) * std::size_t(height), 0);
    // A glyph cell is 6 x 9 strokes: the letter, a stroke between letters, two between lines.
    const int advance = 6 * stroke, lineHeight = 10 * stroke;
    const int margin = 2 * stroke;
    for (int top = margin; top + 7 * stroke <= height; top += lineHeight) {
        int left = margin;
        while (left + 5 * stroke <= width) {
            // Words of 2 to 9 letters, a blank cell between them.
            const int letters = 2 + int(rng.uniform(0, 8));
            for (int l = 0; l < letters && left + 5 * stroke <= width; ++l, left += advance) {
                const std::uint8_t *glyph = kGlyphs[int(rng.uniform(0, 26))];
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col) {
                        if (!(glyph[row] & (0x10 >> col)))
                            continue;
                        for (int y = top + row * stroke; y < top + (row + 1) * stroke; ++y)
                            for (int x = left + col * stroke; x < left + (col + 1) * stroke; ++x)
                                ink[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 1;
                    }
            }
            left += advance;
        }
    }
    // Soft edges (a 3 x 3 average, as a camera or scanner gives) and a little sensor noise.
    GreyImage img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (img.contains(x + dx, y + dy)) {
                        sum += ink[std::size_t(y + dy) * std::size_t(width) + std::size_t(x + dx)];
                        ++n;
                    }
            const double g = kPaper + (kInk - kPaper) * double(sum) / n + 3 * rng.normal();
            img.at(x, y) = std::uint8_t(std::clamp(std::lround(g), 0L, 255L));
        }
    return img;
}

GreyImage HostilePictures::stripes(int width, int height, double period, double angleDegrees)
{
    constexpr double kPi = 3.14159265358979323846;
    const double a = angleDegrees * kPi / 180.0;
    const double nx = std::cos(a) / period, ny = std::sin(a) / period;
    GreyImage img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.at(x, y) = std::uint8_t(std::lround(128 + 100 * std::cos(2 * kPi * (x * nx + y * ny))));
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

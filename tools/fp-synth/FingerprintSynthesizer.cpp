#include "FingerprintSynthesizer.h"

#include "SynthRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace fpsynth {

namespace {

using fpsdk::FloatGrid;
using fpsdk::GreyImage;
constexpr double kPi = std::numbers::pi;
constexpr int kGrowthSteps = 18;
constexpr int kRadius = 5;
constexpr int kSide = 2 * kRadius + 1;
constexpr int kOrientations = 32;

struct Singularity {
    double x;
    double y;
};

struct FingerShape {
    double cx, cy, rx, ry;
    // 1 well inside the finger, falling to 0 at its outline.
    double inside(double x, double y) const
    {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        const double r = std::sqrt(u * u + v * v);
        return std::clamp((1.0 - r) * 8.0, 0.0, 1.0);
    }
};

// Orientation of the ridges (radians, image axes) from the pattern's singular points.
struct Pattern {
    std::vector<Singularity> cores;
    std::vector<Singularity> deltas;
    double base = 0;
    bool arch = false;
    double archX = 0, archY = 0, archBend = 0;

    double orientation(double x, double y) const
    {
        if (arch) {
            const double u = (x - archX) / 90.0;
            const double fall = std::exp(-std::pow((y - archY) / 160.0, 2));
            return base + std::atan(-archBend * 2 * u * std::exp(-u * u) * fall);
        }
        double a = base;
        for (const auto &c : cores)
            a += 0.5 * std::atan2(y - c.y, x - c.x);
        for (const auto &d : deltas)
            a -= 0.5 * std::atan2(y - d.y, x - d.x);
        return a;
    }
};

Pattern makePattern(SynthRandom &rng)
{
    Pattern p;
    const double w = FingerprintSynthesizer::kMasterWidth, h = FingerprintSynthesizer::kMasterHeight;
    const double kind = rng.uniform(0, 1);
    const double cx = w / 2 + rng.uniform(-45, 45), cy = h * 0.42 + rng.uniform(-45, 45);
    if (kind < 0.15) {
        p.arch = true;
        p.archX = cx;
        p.archY = cy;
        p.archBend = rng.uniform(0.6, 1.2);
        p.base = rng.uniform(-0.15, 0.15);
    } else if (kind < 0.7) {
        // Loop: one core, one delta below it to the left or right.
        const double side = rng.uniform(0, 1) < 0.5 ? -1 : 1;
        p.cores.push_back({cx, cy});
        p.deltas.push_back({cx + side * rng.uniform(70, 120), cy + rng.uniform(100, 150)});
        p.base = rng.uniform(-0.45, 0.45);
    } else {
        // Whorl: two cores close together, two deltas at both sides below.
        const double a = rng.uniform(0, kPi);
        const double d = rng.uniform(8, 20);
        p.cores.push_back({cx + d * std::cos(a), cy + d * std::sin(a)});
        p.cores.push_back({cx - d * std::cos(a), cy - d * std::sin(a)});
        p.deltas.push_back({cx - rng.uniform(90, 130), cy + rng.uniform(90, 140)});
        p.deltas.push_back({cx + rng.uniform(90, 130), cy + rng.uniform(90, 140)});
        p.base = rng.uniform(-0.45, 0.45);
    }
    return p;
}

// Even Gabor kernels across the ridges for one period, one per orientation.
std::vector<std::array<float, kSide * kSide>> kernels(double period)
{
    std::vector<std::array<float, kSide * kSide>> bank(kOrientations);
    for (int o = 0; o < kOrientations; ++o) {
        const double a = kPi * o / kOrientations;
        const double c = std::cos(a), s = std::sin(a);
        double sum = 0, weight = 0;
        std::array<double, kSide * kSide> env{};
        for (int y = -kRadius; y <= kRadius; ++y)
            for (int x = -kRadius; x <= kRadius; ++x) {
                const double along = x * c + y * s, across = -x * s + y * c;
                const double e = std::exp(-0.5 * (along * along / 25.0 + across * across / 12.0));
                const double v = e * std::cos(2 * kPi * across / period);
                env[size_t((y + kRadius) * kSide + x + kRadius)] = e;
                bank[size_t(o)][size_t((y + kRadius) * kSide + x + kRadius)] = float(v);
                sum += v;
                weight += e;
            }
        for (size_t i = 0; i < env.size(); ++i)
            bank[size_t(o)][i] -= float(sum / weight * env[i]);
    }
    return bank;
}

float bilinear(const FloatGrid &g, double x, double y, float outside)
{
    if (x < 0 || y < 0 || x > g.width - 1 || y > g.height - 1)
        return outside;
    const int x0 = std::min(int(x), g.width - 2), y0 = std::min(int(y), g.height - 2);
    const double fx = x - x0, fy = y - y0;
    const double top = g.at(x0, y0) * (1 - fx) + g.at(x0 + 1, y0) * fx;
    const double bottom = g.at(x0, y0 + 1) * (1 - fx) + g.at(x0 + 1, y0 + 1) * fx;
    return float(top * (1 - fy) + bottom * fy);
}

std::uint64_t mix(std::uint64_t seed, std::uint64_t salt)
{
    SynthRandom r(seed ^ (salt * 0x9e3779b97f4a7c15ULL));
    return r.next();
}

} // namespace

FloatGrid FingerprintSynthesizer::masterField(std::uint64_t seed)
{
    SynthRandom rng(mix(seed, 1));
    const int w = kMasterWidth, h = kMasterHeight;
    const Pattern pattern = makePattern(rng);
    const FingerShape shape{w / 2.0 + rng.uniform(-8, 8), h / 2.0 + rng.uniform(-8, 8), w * rng.uniform(0.40, 0.46),
                            h * rng.uniform(0.44, 0.49)};
    const double period = rng.uniform(7.8, 10.8);
    const auto bank = kernels(period);

    std::vector<std::uint8_t> orientation(size_t(w) * size_t(h));
    std::vector<std::uint8_t> inside(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double a = std::fmod(pattern.orientation(x, y), kPi);
            if (a < 0)
                a += kPi;
            orientation[size_t(y * w + x)] = std::uint8_t(int(std::lround(a / kPi * kOrientations)) % kOrientations);
            inside[size_t(y * w + x)] = shape.inside(x, y) > 0;
        }

    // Ridges grow from sparse random dots by repeated oriented filtering and saturation.
    FloatGrid field(w, h, 0.0f);
    for (int i = 0; i < w * h / 60; ++i) {
        const int x = int(rng.uniform(0, w)), y = int(rng.uniform(0, h));
        field.at(x, y) = rng.uniform(0, 1) < 0.5 ? -1.0f : 1.0f;
    }
    const int pw = w + 2 * kRadius;
    std::vector<float> padded(size_t(pw) * size_t(h + 2 * kRadius), 0.0f);
    for (int step = 0; step < kGrowthSteps; ++step) {
        for (int y = 0; y < h; ++y)
            std::memcpy(&padded[size_t(y + kRadius) * size_t(pw) + kRadius], &field.at(0, y), size_t(w) * sizeof(float));
        double energy = 0;
        int counted = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!inside[size_t(y * w + x)]) {
                    field.at(x, y) = 0;
                    continue;
                }
                const float *k = bank[orientation[size_t(y * w + x)]].data();
                float acc = 0;
                for (int ky = 0; ky < kSide; ++ky) {
                    const float *row = &padded[size_t(y + ky) * size_t(pw) + size_t(x)];
                    for (int kx = 0; kx < kSide; ++kx)
                        acc += row[kx] * k[ky * kSide + kx];
                }
                field.at(x, y) = acc;
                energy += double(acc) * acc;
                ++counted;
            }
        const double deviation = std::sqrt(energy / std::max(1, counted)) + 1e-9;
        for (float &v : field.data)
            v = float(std::tanh(2.5 * v / deviation));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double t = shape.inside(x, y);
            field.at(x, y) = float(t * field.at(x, y) + (1 - t) * 1.0); // outside: bright, no ridge
        }
    return field;
}

GreyImage FingerprintSynthesizer::masterPrint(std::uint64_t seed)
{
    const FloatGrid f = masterField(seed);
    GreyImage out(f.width, f.height);
    for (size_t i = 0; i < f.data.size(); ++i)
        out.data[i] = std::uint8_t(std::clamp(int(std::lround(127.5 + 110 * f.data[i])), 0, 255));
    return out;
}

GreyImage FingerprintSynthesizer::impression(std::uint64_t seed, int number)
{
    return impression(masterField(seed), seed, number);
}

GreyImage FingerprintSynthesizer::impression(const FloatGrid &master, std::uint64_t seed, int number)
{
    SynthRandom rng(mix(seed, 1000 + std::uint64_t(std::uint32_t(number))));
    const int w = kImpressionWidth, h = kImpressionHeight;
    const double angle = rng.uniform(-12, 12) * kPi / 180;
    const double tx = rng.uniform(-18, 18), ty = rng.uniform(-18, 18);
    // Elastic distortion: a smooth displacement that grows away from the contact centre.
    const double ax = rng.uniform(-4, 4), ay = rng.uniform(-4, 4);
    const double fx = rng.uniform(0.5, 1.5) * 2 * kPi / 300, fy = rng.uniform(0.5, 1.5) * 2 * kPi / 300;
    const double px = rng.uniform(0, 2 * kPi), py = rng.uniform(0, 2 * kPi);
    const double pressure = rng.uniform(-0.35, 0.35); // > 0 light (thin ridges), < 0 heavy
    const double noise = rng.uniform(0.08, 0.25);
    // Partial contact: the part of the finger that touched, an ellipse of random size and place.
    const double cx = w / 2.0 + rng.uniform(-25, 25), cy = h / 2.0 + rng.uniform(-25, 25);
    const double rx = w * rng.uniform(0.36, 0.55), ry = h * rng.uniform(0.38, 0.55);
    const double contrast = rng.uniform(90, 115);

    const double c = std::cos(angle), s = std::sin(angle);
    const double mcx = master.width / 2.0, mcy = master.height / 2.0;
    GreyImage out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = x - w / 2.0 - tx, v = y - h / 2.0 - ty;
            double sx = mcx + u * c - v * s, sy = mcy + u * s + v * c;
            const double r2 = (u * u + v * v) / (150.0 * 150.0);
            sx += ax * r2 * std::sin(fy * y + py);
            sy += ay * r2 * std::sin(fx * x + px);
            double value = bilinear(master, sx, sy, 1.0f);
            const double du = (x - cx) / rx, dv = (y - cy) / ry;
            const double contact = std::clamp((1.0 - std::sqrt(du * du + dv * dv)) * 6.0, 0.0, 1.0);
            value = std::tanh(2.0 * (value + pressure));
            value = contact * value + (1 - contact) * 1.0;
            value += noise * rng.normal();
            out.at(x, y) = std::uint8_t(std::clamp(int(std::lround(135 + contrast * value)), 0, 255));
        }
    return out;
}

QImage FingerprintSynthesizer::toQImage(const GreyImage &image)
{
    QImage out(image.width, image.height, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), &image.at(0, y), size_t(image.width));
    return out;
}

fpsdk::RawSample FingerprintSynthesizer::impressionSample(std::uint64_t seed, int number)
{
    return fpsdk::RawSample(impression(seed, number), 500);
}

} // namespace fpsynth

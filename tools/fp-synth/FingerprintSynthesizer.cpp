#include "fp-synth/FingerprintSynthesizer.h"

#include "fp-synth/SynthRandom.h"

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
constexpr int kGrowthSteps = 24;
constexpr int kRadius = 5;
constexpr int kSide = 2 * kRadius + 1;
constexpr int kRow = 12; // kernel rows padded to a multiple of 4 floats
constexpr int kOrientations = 32;
// Ridge periods the kernels are made for (pixels at 500 dpi).
constexpr double kShortestPeriod = 6.0;
constexpr double kPeriodStep = 0.5;
constexpr int kPeriods = 16;
// Minutia pairs written into each master a few growth steps before the end.
constexpr int kMinutiaPairs = 16;
constexpr int kPairsBeforeEnd = 4;

using Kernel = std::array<float, kSide * kRow>;

// A core or a delta. The ridges do not turn evenly around a real one: the angle around the
// point is bent by a piecewise linear correction through kBends points, different for each.
struct Singularity {
    static constexpr int kBends = 8;
    double x = 0;
    double y = 0;
    std::array<double, kBends + 1> bend{};

    Singularity(double px, double py) : x(px), y(py) {}

    double turn(double px, double py) const
    {
        const double a = std::atan2(py - y, px - x); // [-pi, pi]
        const double t = (a + kPi) / (2 * kPi) * kBends;
        const int i = std::clamp(int(t), 0, kBends - 1);
        const double f = t - i;
        return a + bend[size_t(i)] * (1 - f) + bend[size_t(i + 1)] * f;
    }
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

// A smooth random surface of deviation about 1: a few plane waves of random direction,
// wavelength and phase.
class SmoothNoise
{
public:
    SmoothNoise(SynthRandom &rng, int count, double shortest, double longest)
    {
        double power = 0;
        for (int i = 0; i < count; ++i) {
            const double direction = rng.uniform(0, 2 * kPi);
            const double k = 2 * kPi / rng.uniform(shortest, longest);
            const double amplitude = rng.uniform(0.5, 1.0);
            m_waves.push_back({k * std::cos(direction), k * std::sin(direction), rng.uniform(0, 2 * kPi), amplitude});
            power += amplitude * amplitude / 2;
        }
        for (auto &w : m_waves)
            w.amplitude /= std::sqrt(power);
    }
    double operator()(double x, double y) const
    {
        double v = 0;
        for (const auto &w : m_waves)
            v += w.amplitude * std::cos(w.kx * x + w.ky * y + w.phase);
        return v;
    }

private:
    struct Wave {
        double kx, ky, phase, amplitude;
    };
    std::vector<Wave> m_waves;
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
            a += 0.5 * c.turn(x, y);
        for (const auto &d : deltas)
            a -= 0.5 * d.turn(x, y);
        return a;
    }
};

// Pattern classes in about the shares real fingers have them: loops (left and right) most,
// then whorls and double loops, few plain and tented arches.
Pattern makePattern(SynthRandom &rng)
{
    Pattern p;
    const double w = FingerprintSynthesizer::kMasterWidth, h = FingerprintSynthesizer::kMasterHeight;
    const double kind = rng.uniform(0, 1);
    const double cx = w / 2 + rng.uniform(-45, 45), cy = h * 0.42 + rng.uniform(-45, 45);
    const double side = rng.uniform(0, 1) < 0.5 ? -1 : 1;
    if (kind < 0.05) {
        // Plain arch: ridges enter at one side and leave at the other, rising in the middle.
        p.arch = true;
        p.archX = cx;
        p.archY = cy;
        p.archBend = rng.uniform(0.6, 1.2);
        p.base = rng.uniform(-0.15, 0.15);
    } else if (kind < 0.10) {
        // Tented arch: a core with its delta right below it.
        p.cores.emplace_back(cx, cy);
        p.deltas.emplace_back(cx + rng.uniform(-15, 15), cy + rng.uniform(45, 90));
        p.base = rng.uniform(-0.2, 0.2);
    } else if (kind < 0.70) {
        // Loop: one core, one delta below it to the left or right.
        p.cores.emplace_back(cx, cy);
        p.deltas.emplace_back(cx + side * rng.uniform(50, 140), cy + rng.uniform(80, 170));
        p.base = rng.uniform(-0.45, 0.45);
    } else if (kind < 0.93) {
        // Whorl: two cores close together, two deltas at both sides below.
        const double a = rng.uniform(0, kPi);
        const double d = rng.uniform(8, 20);
        p.cores.emplace_back(cx + d * std::cos(a), cy + d * std::sin(a));
        p.cores.emplace_back(cx - d * std::cos(a), cy - d * std::sin(a));
        p.deltas.emplace_back(cx - rng.uniform(90, 130), cy + rng.uniform(90, 140));
        p.deltas.emplace_back(cx + rng.uniform(90, 130), cy + rng.uniform(90, 140));
        p.base = rng.uniform(-0.45, 0.45);
    } else {
        // Double loop: two cores well apart on a slant, two deltas.
        const double a = rng.uniform(-0.9, 0.9) + (side < 0 ? kPi : 0);
        const double d = rng.uniform(22, 40);
        p.cores.emplace_back(cx + d * std::cos(a), cy + d * std::sin(a));
        p.cores.emplace_back(cx - d * std::cos(a), cy - d * std::sin(a));
        p.deltas.emplace_back(cx - rng.uniform(90, 140), cy + rng.uniform(80, 150));
        p.deltas.emplace_back(cx + rng.uniform(90, 140), cy + rng.uniform(80, 150));
        p.base = rng.uniform(-0.45, 0.45);
    }
    // Bends up to 0.35 rad keep the angle around each point rising (the points are pi / 4 apart).
    for (auto *points : {&p.cores, &p.deltas})
        for (auto &s : *points) {
            for (int i = 0; i < Singularity::kBends; ++i)
                s.bend[size_t(i)] = rng.uniform(-0.35, 0.35);
            s.bend[Singularity::kBends] = s.bend[0];
        }
    return p;
}

// Even Gabor kernels across the ridges, one per period and orientation (index
// period * kOrientations + orientation), zero mean.
std::vector<Kernel> makeKernels()
{
    std::vector<Kernel> bank(size_t(kOrientations) * kPeriods);
    for (int pi = 0; pi < kPeriods; ++pi) {
        const double period = kShortestPeriod + kPeriodStep * pi;
        const double acrossVar = 12.0 * (period / 9.0) * (period / 9.0);
        for (int o = 0; o < kOrientations; ++o) {
            Kernel &k = bank[size_t(pi * kOrientations + o)];
            k.fill(0.0f);
            const double a = kPi * o / kOrientations;
            const double c = std::cos(a), s = std::sin(a);
            double sum = 0, weight = 0;
            std::array<double, kSide * kRow> env{};
            for (int y = -kRadius; y <= kRadius; ++y)
                for (int x = -kRadius; x <= kRadius; ++x) {
                    const double along = x * c + y * s, across = -x * s + y * c;
                    const double e = std::exp(-0.5 * (along * along / 25.0 + across * across / acrossVar));
                    const double v = e * std::cos(2 * kPi * across / period);
                    env[size_t((y + kRadius) * kRow + x + kRadius)] = e;
                    k[size_t((y + kRadius) * kRow + x + kRadius)] = float(v);
                    sum += v;
                    weight += e;
                }
            for (size_t i = 0; i < env.size(); ++i)
                k[i] -= float(sum / weight * env[i]);
        }
    }
    return bank;
}

const std::vector<Kernel> &kernels()
{
    static const std::vector<Kernel> bank = makeKernels();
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

// The flow a master's ridges follow, per pixel: direction (radians) and period.
struct Flow {
    int width = 0;
    std::vector<float> angle;
    std::vector<float> period;
};

// Writes kMinutiaPairs pairs of opposite phase singularities into the ridges, at random
// places: an extra short ridge or valley between them, or a ridge ending beside a fork. Real
// fingers have many such minutiae that no flow asks for; without them the minutiae of a
// synthetic finger sit where its flow puts them, and two fingers with alike flows agree by
// chance. The ridge phase is read from the field (its value and its slope across the ridges)
// and turned by the pair's angle field, which fades out around the pair.
void addMinutiaPairs(FloatGrid &field, const Flow &flow, const std::vector<std::uint8_t> &inside,
                     const FingerShape &shape, SynthRandom &rng)
{
    const int w = field.width, h = field.height;
    const FloatGrid before = field;
    for (int placed = 0, tries = 0; placed < kMinutiaPairs && tries < 50 * kMinutiaPairs; ++tries) {
        const double x = rng.uniform(0, w), y = rng.uniform(0, h);
        const double length = rng.uniform(25, 60);
        // Mostly along the ridges (a short ridge or valley), sometimes across them.
        const double turn = rng.uniform(0, 1) < 0.7 ? rng.uniform(-0.3, 0.3) : rng.uniform(0, kPi);
        const double sign = rng.uniform(0, 1) < 0.5 ? -1 : 1;
        if (shape.inside(x, y) < 1)
            continue;
        ++placed;
        const size_t at = size_t(int(y) * w + int(x));
        const double a = flow.angle[at] + turn;
        // The phase runs across the ridges in the direction of the normal at the centre.
        const double nx = -std::sin(flow.angle[at]), ny = std::cos(flow.angle[at]);
        const double x1 = x - 0.5 * length * std::cos(a), y1 = y - 0.5 * length * std::sin(a);
        const double x2 = x + 0.5 * length * std::cos(a), y2 = y + 0.5 * length * std::sin(a);
        const double inner = 0.8 * length + 6, outer = 1.6 * length + 14;
        const int r = int(std::ceil(outer));
        for (int py = std::max(1, int(y) - r); py <= std::min(h - 2, int(y) + r); ++py)
            for (int px = std::max(1, int(x) - r); px <= std::min(w - 2, int(x) + r); ++px) {
                const double dist = std::hypot(px - x, py - y);
                const size_t i = size_t(py * w + px);
                if (dist >= outer || !inside[i])
                    continue;
                double mx = -std::sin(flow.angle[i]), my = std::cos(flow.angle[i]);
                if (mx * nx + my * ny < 0)
                    mx = -mx, my = -my;
                const double slope = 0.5 * (bilinear(before, px + mx, py + my, 0) - bilinear(before, px - mx, py - my, 0));
                const double phase = std::atan2(-slope * flow.period[i] / (2 * kPi), before.at(px, py));
                // Angle of (p - p1) / (p - p2): turns once around each end, in opposite senses.
                const double re = (px - x1) * (px - x2) + (py - y1) * (py - y2);
                const double im = (py - y1) * (px - x2) - (px - x1) * (py - y2);
                double psi = sign * std::atan2(im, re);
                if (dist > inner)
                    psi *= 0.5 * (1 + std::cos(kPi * (dist - inner) / (outer - inner)));
                field.at(px, py) = float(std::cos(phase + psi));
            }
    }
}

std::uint64_t mix(std::uint64_t seed, std::uint64_t salt)
{
    SynthRandom r(seed ^ (salt * 0x9e3779b97f4a7c15ULL));
    return r.next();
}

} // namespace

FloatGrid FingerprintSynthesizer::masterField(std::uint64_t seed) { return masterField(seed, 0.0); }

FloatGrid FingerprintSynthesizer::masterField(std::uint64_t seed, double ridgePeriod)
{
    SynthRandom rng(mix(seed, 1));
    const int w = kMasterWidth, h = kMasterHeight;
    const Pattern pattern = makePattern(rng);
    const FingerShape shape{w / 2.0 + rng.uniform(-8, 8), h / 2.0 + rng.uniform(-8, 8), w * rng.uniform(0.40, 0.46),
                            h * rng.uniform(0.44, 0.49)};
    const double drawn = rng.uniform(8.5, 11.5);
    const double period = ridgePeriod > 0 ? std::clamp(ridgePeriod, kShortestPeriod, kShortestPeriod + kPeriodStep * (kPeriods - 1)) : drawn;
    // No finger follows its pattern exactly: its flow bends over a few millimetres and
    // wavers over one or two, and its ridges lie closer in some parts than in others.
    SynthRandom shapeRng(mix(seed, 2));
    const SmoothNoise bend(shapeRng, 6, 80, 250);
    const SmoothNoise waver(shapeRng, 8, 25, 60);
    const SmoothNoise density(shapeRng, 5, 90, 300);
    const auto &bank = kernels();

    std::vector<std::uint16_t> kernelOf(size_t(w) * size_t(h));
    Flow flow{w, std::vector<float>(size_t(w) * size_t(h)), std::vector<float>(size_t(w) * size_t(h))};
    std::vector<std::uint8_t> inside(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double direction = pattern.orientation(x, y) + 0.25 * bend(x, y) + 0.06 * waver(x, y);
            double a = std::fmod(direction, kPi);
            if (a < 0)
                a += kPi;
            const int o = int(std::lround(a / kPi * kOrientations)) % kOrientations;
            const double p = period * (1.0 + 0.1 * density(x, y));
            flow.angle[size_t(y * w + x)] = float(direction);
            flow.period[size_t(y * w + x)] = float(p);
            const int pi = std::clamp(int(std::lround((p - kShortestPeriod) / kPeriodStep)), 0, kPeriods - 1);
            kernelOf[size_t(y * w + x)] = std::uint16_t(pi * kOrientations + o);
            inside[size_t(y * w + x)] = shape.inside(x, y) > 0;
        }

    // Ridges grow from a few random dots by repeated oriented filtering and saturation. Few
    // dots leave few places where ridges grown from different dots meet out of step: most
    // minutiae are where the flow and the ridge spacing ask for them.
    FloatGrid field(w, h, 0.0f);
    for (int i = 0; i < w * h / 4000; ++i) {
        const int x = int(rng.uniform(0, w)), y = int(rng.uniform(0, h));
        field.at(x, y) = rng.uniform(0, 1) < 0.5 ? -1.0f : 1.0f;
    }
    const int pw = w + kRow - 1;
    std::vector<float> padded(size_t(pw) * size_t(h + 2 * kRadius), 0.0f);
    SynthRandom pairRng(mix(seed, 4));
    for (int step = 0; step < kGrowthSteps; ++step) {
        if (step == kGrowthSteps - kPairsBeforeEnd)
            addMinutiaPairs(field, flow, inside, shape, pairRng);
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
                const float *k = bank[kernelOf[size_t(y * w + x)]].data();
                float acc = 0;
                for (int ky = 0; ky < kSide; ++ky) {
                    const float *row = &padded[size_t(y + ky) * size_t(pw) + size_t(x)];
                    const float *krow = k + ky * kRow;
                    for (int kx = 0; kx < kRow; ++kx)
                        acc += row[kx] * krow[kx];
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

#include "fingerprint/sdk/RidgePattern.h"

#include "fingerprint/sdk/ImageFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace fpsdk {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int L = 32;      // profile samples across the ridges, a pixel apart
constexpr int W = 7;       // samples averaged along them, 2 pixels apart
constexpr int kStride = 2; // every second block each way: the measures are shares and medians
// Ridge periods 5..15 px are the frequencies 32/15..32/5 of the profile: bins 2..6.
constexpr int kLowBin = 2, kHighBin = 6;
// A profile has one clear period when the three bins around its strongest one in the ridges'
// band hold this share of its energy (a pure wave: about 0.95; white noise: 0.2 on average).
constexpr float kClearShare = 0.6f;

// The Hann window and the waves of the profile's spectrum, worked out once.
struct Tables
{
    std::array<float, L> hann{}, cosine{}, sine{};
    Tables()
    {
        for (int k = 0; k < L; ++k) {
            const float a = 2 * kPi * float(k) / L;
            hann[std::size_t(k)] = 0.5f - 0.5f * std::cos(a);
            cosine[std::size_t(k)] = std::cos(a);
            sine[std::size_t(k)] = std::sin(a);
        }
    }
};

struct Profile
{
    bool clear = false;    // one period stands out
    float period = 0;      // pixels, where clear
    float lowShare = 0;    // share of the energy in the slowest bin (one wave over the window)
};

// The profile across the ridges through (cx, cy), windowed, and what its spectrum shows.
Profile analyse(const FloatGrid &normalized, float cx, float cy, float angle)
{
    const float tx = std::cos(angle), ty = std::sin(angle); // along the ridge
    const float nx = -ty, ny = tx;                          // across it
    std::array<float, L> p{};
    float mean = 0;
    for (int k = 0; k < L; ++k) {
        const float u = float(k) - L / 2.0f;
        float acc = 0;
        for (int j = 0; j < W; ++j) {
            const float v = 2.0f * (float(j) - W / 2.0f);
            acc += ImageFilters::sample(normalized, cx + u * nx + v * tx, cy + u * ny + v * ty);
        }
        p[std::size_t(k)] = acc / W;
        mean += p[std::size_t(k)];
    }
    mean /= L;
    static const Tables tables;
    for (int k = 0; k < L; ++k)
        p[std::size_t(k)] = (p[std::size_t(k)] - mean) * tables.hann[std::size_t(k)];
    std::array<float, L / 2> energy{};
    float total = 0;
    for (int bin = 1; bin < L / 2; ++bin) {
        float re = 0, im = 0;
        for (int k = 0; k < L; ++k) {
            const std::size_t phase = std::size_t(bin * k % L);
            re += p[std::size_t(k)] * tables.cosine[phase];
            im -= p[std::size_t(k)] * tables.sine[phase];
        }
        energy[std::size_t(bin)] = re * re + im * im;
        total += energy[std::size_t(bin)];
    }
    Profile out;
    if (total <= 1e-6f)
        return out;
    out.lowShare = energy[1] / total;
    int best = kLowBin;
    float bestBand = -1;
    for (int bin = kLowBin; bin <= kHighBin; ++bin) {
        const float band = energy[std::size_t(bin - 1)] + energy[std::size_t(bin)] + energy[std::size_t(bin + 1)];
        if (band > bestBand) {
            bestBand = band;
            best = bin;
        }
    }
    const float a = energy[std::size_t(best - 1)], b = energy[std::size_t(best)], c = energy[std::size_t(best + 1)];
    out.clear = bestBand >= kClearShare * total && b >= a && b >= c;
    // The peak between bins, from the parabola through the three.
    const float curvature = a - 2 * b + c;
    const float offset = std::abs(curvature) > 1e-9f ? std::clamp(0.5f * (a - c) / curvature, -0.5f, 0.5f) : 0.0f;
    out.period = float(L) / (float(best) + offset);
    return out;
}

float quantile(std::vector<float> values, double q)
{
    if (values.empty())
        return 0;
    const auto at = values.begin() + long(double(values.size() - 1) * q);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

} // namespace

RidgePattern RidgePattern::measure(const FloatGrid &normalized, const OrientationField &field, const Segmentation &area)
{
    constexpr int B = OrientationField::kBlock;
    const Grid<std::uint8_t> &mask = area.blockMask();
    auto inArea = [&](int bx, int by) { return mask.contains(bx, by) && mask.at(bx, by); };
    RidgePattern out;
    std::vector<float> lowShares, periods;
    double c2 = 0, s2 = 0, continuity = 0;
    int clear = 0, neighbours = 0;
    for (int by = 0; by < field.blocksY(); by += kStride)
        for (int bx = 0; bx < field.blocksX(); bx += kStride) {
            if (!inArea(bx, by))
                continue;
            ++out.blocks;
            const float angle = field.blockAngle(bx, by);
            c2 += std::cos(2 * angle);
            s2 += std::sin(2 * angle);
            for (const auto &[dx, dy] : {std::pair{kStride, 0}, std::pair{0, kStride}}) {
                if (!inArea(bx + dx, by + dy))
                    continue;
                continuity += std::cos(2 * (angle - field.blockAngle(bx + dx, by + dy)));
                ++neighbours;
            }
            const Profile profile = analyse(normalized, float(bx * B) + B / 2.0f, float(by * B) + B / 2.0f, angle);
            lowShares.push_back(profile.lowShare);
            if (profile.clear) {
                ++clear;
                periods.push_back(profile.period);
            }
        }
    if (out.blocks == 0)
        return out;
    out.flowContinuity = neighbours ? float(continuity / neighbours) : 0.0f;
    out.periodic = float(clear) / float(out.blocks);
    out.lowFrequency = quantile(lowShares, 0.5);
    out.straightness = float(std::hypot(c2, s2) / out.blocks);
    const float median = quantile(periods, 0.5);
    out.periodSpread = median > 0 ? (quantile(periods, 0.75) - quantile(periods, 0.25)) / median : 0.0f;
    return out;
}

bool RidgePattern::isFinger() const
{
    if (blocks == 0 || flowContinuity < kMinFlowContinuity || periodic < kMinPeriodic || lowFrequency > kMaxLowFrequency)
        return false;
    return straightness <= kMaxStraightness || periodSpread >= kMinStraightSpread;
}

} // namespace fpsdk

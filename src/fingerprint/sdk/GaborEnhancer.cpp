#include "GaborEnhancer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace fpsdk {

namespace {

constexpr int kOrientations = 24;
constexpr int kMinPeriod = 5;
constexpr int kMaxPeriod = 15;
constexpr int kRadius = 6;
constexpr int kSide = 2 * kRadius + 1;

struct KernelBank {
    // kernels[orientation][period - kMinPeriod][row * kSide + col]
    std::vector<std::array<float, kSide * kSide>> kernels;

    KernelBank()
    {
        kernels.resize(size_t(kOrientations * (kMaxPeriod - kMinPeriod + 1)));
        for (int o = 0; o < kOrientations; ++o)
            for (int p = kMinPeriod; p <= kMaxPeriod; ++p) {
                const double a = std::numbers::pi * o / kOrientations; // ridge direction
                const double c = std::cos(a), s = std::sin(a);
                const double sigmaAcross = std::clamp(0.42 * p, 3.0, 5.0);
                const double sigmaAlong = std::clamp(0.55 * p, 3.5, 5.5);
                auto &k = kernels[size_t(o * (kMaxPeriod - kMinPeriod + 1) + p - kMinPeriod)];
                double mean = 0, weight = 0;
                std::array<double, kSide * kSide> env{};
                for (int y = -kRadius; y <= kRadius; ++y)
                    for (int x = -kRadius; x <= kRadius; ++x) {
                        const double along = x * c + y * s, across = -x * s + y * c;
                        const double e = std::exp(-0.5 * (along * along / (sigmaAlong * sigmaAlong)
                                                          + across * across / (sigmaAcross * sigmaAcross)));
                        const double v = e * std::cos(2 * std::numbers::pi * across / p);
                        env[size_t((y + kRadius) * kSide + x + kRadius)] = e;
                        k[size_t((y + kRadius) * kSide + x + kRadius)] = float(v);
                        mean += v;
                        weight += e;
                    }
                // No response to flat grey: remove the DC part in proportion to the envelope.
                for (size_t i = 0; i < k.size(); ++i)
                    k[i] -= float(mean / weight * env[i]);
            }
    }
    const float *kernel(int orientation, int period) const
    {
        return kernels[size_t(orientation * (kMaxPeriod - kMinPeriod + 1) + period - kMinPeriod)].data();
    }
};

const KernelBank &bank()
{
    static const KernelBank b;
    return b;
}

} // namespace

Grid<std::uint8_t> GaborEnhancer::ridges(const FloatGrid &normalized, const OrientationField &field,
                                         const RidgeFrequency &frequency, const Segmentation &area)
{
    const int w = normalized.width, h = normalized.height;
    // Padded copy so the kernel loop needs no edge tests.
    const int pw = w + 2 * kRadius;
    std::vector<float> padded(size_t(pw) * size_t(h + 2 * kRadius), 0.0f);
    for (int y = 0; y < h; ++y)
        std::copy_n(&normalized.at(0, y), w, &padded[size_t(y + kRadius) * size_t(pw) + kRadius]);

    const KernelBank &kb = bank();
    Grid<std::uint8_t> out(w, h, 0);
    // The orientation changes slowly: one kernel choice per 4 x 4 pixels is enough.
    constexpr int kStep = 4;
    const int cw = (w + kStep - 1) / kStep, ch = (h + kStep - 1) / kStep;
    Grid<std::uint8_t> orientation(cw, ch);
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            const float a = field.angleAt(float(cx * kStep) + kStep / 2.0f, float(cy * kStep) + kStep / 2.0f);
            orientation.at(cx, cy) = std::uint8_t(int(std::lround(a / std::numbers::pi_v<float> * kOrientations)) % kOrientations);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!area.isForeground(x, y))
                continue;
            const int o = orientation.at(x / kStep, y / kStep);
            const int p = std::clamp(int(std::lround(frequency.periodAt(x, y))), kMinPeriod, kMaxPeriod);
            const float *k = kb.kernel(o, p);
            float acc = 0;
            for (int ky = 0; ky < kSide; ++ky) {
                const float *row = &padded[size_t(y + ky) * size_t(pw) + size_t(x)];
                const float *kr = k + ky * kSide;
                for (int kx = 0; kx < kSide; ++kx)
                    acc += row[kx] * kr[kx];
            }
            // Ridges are dark: a negative response is a ridge.
            out.at(x, y) = acc < 0 ? 1 : 0;
        }
    return out;
}

} // namespace fpsdk

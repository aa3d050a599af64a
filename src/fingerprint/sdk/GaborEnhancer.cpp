#include "fingerprint/sdk/GaborEnhancer.h"
#include "fingerprint/sdk/ScratchBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

    explicit KernelBank(double alongScale = 1.0)
    {
        kernels.resize(size_t(kOrientations * (kMaxPeriod - kMinPeriod + 1)));
        for (int o = 0; o < kOrientations; ++o)
            for (int p = kMinPeriod; p <= kMaxPeriod; ++p) {
                const double a = std::numbers::pi * o / kOrientations; // ridge direction
                const double c = std::cos(a), s = std::sin(a);
                const double sigmaAcross = std::clamp(0.42 * p, 3.0, 5.0);
                const double sigmaAlong = alongScale * std::clamp(0.55 * p, 3.5, 5.5);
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

// Longer smoothing along the ridge, for blocks where the picture shows the ridges weakly: dry
// prints break their ridges into rows of dots, and a longer kernel joins the dots.
const KernelBank &longBank()
{
    static const KernelBank b(1.3);
    return b;
}

// Eight neighbouring pixels of a row, filtered together: each lane sums its taps in the same
// order whatever instructions the machine offers, so every build gives the same ridges.
using Lanes = float __attribute__((vector_size(32)));

// Responses of the same eight columns in G rows of one band of four rows, which share the
// kernels: the first four pixels of each row take kernel k0, the last four k1 (the same when
// `Split` is false). Each lane sums its own kernel's taps in the same order as a row filtered
// alone would; the rows share the loop, so each tap's kernel value is loaded once for all of
// them and G independent sums are in flight.
template <int G, bool Split>
[[gnu::always_inline]] inline void respond(const float *const *origins, std::size_t stride, const float *k0, const float *k1,
                                           Lanes *acc)
{
    for (int i = 0; i < G; ++i)
        acc[i] = Lanes{};
    for (int ky = 0; ky < kSide; ++ky)
        for (int kx = 0; kx < kSide; ++kx) {
            const std::size_t offset = std::size_t(ky) * stride + std::size_t(kx);
            const int t = ky * kSide + kx;
            const float a = k0[t];
            Lanes kv;
            if constexpr (Split) {
                const float b = k1[t];
                kv = Lanes{a, a, a, a, b, b, b, b};
            } else {
                kv = Lanes{a, a, a, a, a, a, a, a};
            }
            for (int i = 0; i < G; ++i) {
                Lanes v;
                std::memcpy(&v, origins[i] + offset, sizeof v);
                acc[i] += v * kv;
            }
        }
}

template <bool Split>
[[gnu::always_inline]] inline void respondRows(int rows, const float *const *origins, std::size_t stride, const float *k0,
                                               const float *k1, Lanes *acc)
{
    switch (rows) {
    case 4: respond<4, Split>(origins, stride, k0, k1, acc); break;
    case 3: respond<3, Split>(origins, stride, k0, k1, acc); break;
    case 2: respond<2, Split>(origins, stride, k0, k1, acc); break;
    default: respond<1, Split>(origins, stride, k0, k1, acc); break;
    }
}

struct Inputs {
    const float *padded;
    std::size_t stride;
    const Grid<std::uint8_t> *orientation; // per 4 x 4 pixels
    const RidgeFrequency *frequency;
    const Segmentation *area;
    const FloatGrid *contrast; // per block of the orientation field; may be null
};

[[gnu::target_clones("avx2", "default")]] void filterAll(const Inputs &in, Grid<std::uint8_t> &out)
{
    const KernelBank &normal = bank();
    const KernelBank &longer = longBank();
    const int w = out.width, h = out.height;
    // Bands of four rows: one orientation cell high, so the kernels of a group of eight
    // columns are the same in all its rows.
    constexpr int kBand = 4;
    const FloatGrid &depthMap = in.area->depthMap(); // in the finger area where > 0
    for (int y0 = 0; y0 < h; y0 += kBand) {
        const int bandRows = std::min(kBand, h - y0);
        for (int x0 = 0; x0 < w; x0 += 8) {
            // A second filtering redraws only the weak blocks.
            const bool weak = in.contrast
                && in.contrast->at(x0 / OrientationField::kBlock, y0 / OrientationField::kBlock) < GaborEnhancer::kWeakContrast;
            if (in.contrast && !weak)
                continue;
            const float *origins[kBand];
            int ys[kBand];
            std::uint8_t fgs[kBand];
            int rows = 0;
            const int columns = std::min(8, w - x0);
            for (int y = y0; y < y0 + bandRows; ++y) {
                const float *depth = &depthMap.at(x0, y);
                std::uint8_t fg = 0;
                for (int i = 0; i < columns; ++i)
                    fg |= std::uint8_t((depth[i] > 0) << i);
                if (!fg)
                    continue;
                origins[rows] = in.padded + std::size_t(y) * in.stride + std::size_t(x0);
                ys[rows] = y;
                fgs[rows] = fg;
                ++rows;
            }
            if (!rows)
                continue;
            // One period per 8 x 8 block, one orientation per 4 x 4 cell.
            const int p = std::clamp(int(std::lround(in.frequency->periodAt(x0, y0))), kMinPeriod, kMaxPeriod);
            const int cx = x0 / 4;
            const int o0 = in.orientation->at(cx, y0 / 4);
            const int o1 = cx + 1 < in.orientation->width ? in.orientation->at(cx + 1, y0 / 4) : o0;
            const KernelBank &kb = weak ? longer : normal;
            Lanes r[kBand];
            if (o1 != o0)
                respondRows<true>(rows, origins, in.stride, kb.kernel(o0, p), kb.kernel(o1, p), r);
            else
                respondRows<false>(rows, origins, in.stride, kb.kernel(o0, p), nullptr, r);
            // Ridges are dark: a negative response is a ridge.
            for (int k = 0; k < rows; ++k)
                for (int i = 0; i < 8; ++i)
                    if (fgs[k] >> i & 1)
                        out.at(x0 + i, ys[k]) = r[k][i] < 0 ? 1 : 0;
        }
    }
}

} // namespace

void GaborEnhancer::prepare(const FloatGrid &normalized, const OrientationField &field, Input &into)
{
    const int w = normalized.width, h = normalized.height;
    // Padded copy so the kernel loop needs no edge tests; eight more columns for the last
    // group of eight pixels of a row. A picture of the size the input already holds keeps its
    // storage: the margins stay zero and the rows inside are overwritten, with no fresh
    // (zeroed, page-faulting) allocation.
    const int pw = w + 2 * kRadius + 8;
    if (w != into.width || h != into.height || into.padded.empty()) {
        releaseIfOversized(into.padded, std::size_t(pw) * std::size_t(h + 2 * kRadius));
        into.padded.assign(std::size_t(pw) * std::size_t(h + 2 * kRadius), 0.0f);
        into.stride = std::size_t(pw);
        into.width = w;
        into.height = h;
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(&normalized.at(0, y), w, &into.padded[std::size_t(y + kRadius) * std::size_t(pw) + kRadius]);

    // The orientation changes slowly: one kernel choice per 4 x 4 pixels is enough.
    constexpr int kStep = 4;
    const int cw = (w + kStep - 1) / kStep, ch = (h + kStep - 1) / kStep;
    into.orientation.width = cw;
    into.orientation.height = ch;
    releaseIfOversized(into.orientation.data, std::size_t(cw) * std::size_t(ch));
    into.orientation.data.resize(std::size_t(cw) * std::size_t(ch));
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            const float a = field.angleAt(float(cx * kStep) + kStep / 2.0f, float(cy * kStep) + kStep / 2.0f);
            into.orientation.at(cx, cy) = std::uint8_t(int(std::lround(a / std::numbers::pi_v<float> * kOrientations)) % kOrientations);
        }
}

Grid<std::uint8_t> GaborEnhancer::ridges(const Input &input, const RidgeFrequency &frequency, const Segmentation &area)
{
    Grid<std::uint8_t> out(input.width, input.height, 0);
    filterAll({input.padded.data(), input.stride, &input.orientation, &frequency, &area, nullptr}, out);
    return out;
}

void GaborEnhancer::refilterWeak(const Input &input, const RidgeFrequency &frequency, const Segmentation &area,
                                 const FloatGrid &contrast, Grid<std::uint8_t> &ridges)
{
    filterAll({input.padded.data(), input.stride, &input.orientation, &frequency, &area, &contrast}, ridges);
}

FloatGrid GaborEnhancer::contrast(const GreyImage &image, const Grid<std::uint8_t> &ridges, const Segmentation &area)
{
    constexpr int B = OrientationField::kBlock;
    // The 16 x 16 window of a block starts half a block before it: sums per cell of 4 x 4
    // pixels first (one pass, no branches), then four by four cells per window.
    constexpr int C = 4;
    static_assert(B == 2 * C, "a window is four cells wide, starting one cell before its block");
    const Grid<std::uint8_t> &blocks = area.blockMask();
    const int w = image.width, h = image.height;
    const int cw = (w + C - 1) / C, ch = (h + C - 1) / C;
    struct Sums {
        std::int32_t ridgeGrey = 0, ridges = 0, valleyGrey = 0, valleys = 0;
    };
    std::vector<Sums> cells(std::size_t(cw) * std::size_t(ch));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *g = &image.at(0, y), *r = &ridges.at(0, y);
        const std::uint8_t *fg = &blocks.at(0, std::min(y / B, blocks.height - 1));
        Sums *row = &cells[std::size_t(y / C) * std::size_t(cw)];
        // A cell lies in one block: pixels outside the finger area count for neither side, a
        // whole cell at a time. The sums are of whole numbers, so their order does not matter.
        for (int cx = 0; cx < cw; ++cx) {
            if (!fg[cx * C / B])
                continue;
            std::int32_t ridgeGrey = 0, ridgeCount = 0, grey = 0;
            const int x0 = cx * C, x1 = std::min(w, x0 + C);
            for (int x = x0; x < x1; ++x) {
                const std::int32_t ridge = r[x] != 0;
                ridgeGrey += g[x] * ridge;
                ridgeCount += ridge;
                grey += g[x];
            }
            Sums &c = row[cx];
            c.ridgeGrey += ridgeGrey;
            c.ridges += ridgeCount;
            c.valleyGrey += grey - ridgeGrey;
            c.valleys += (x1 - x0) - ridgeCount;
        }
    }
    FloatGrid out(blocks.width, blocks.height, 0.0f);
    std::vector<float> found;
    for (int by = 0; by < blocks.height; ++by)
        for (int bx = 0; bx < blocks.width; ++bx) {
            if (!blocks.at(bx, by))
                continue;
            long ridgeSum = 0, valleySum = 0;
            int ridgeCount = 0, valleyCount = 0;
            for (int cy = std::max(0, 2 * by - 1); cy < std::min(ch, 2 * by + 3); ++cy)
                for (int cx = std::max(0, 2 * bx - 1); cx < std::min(cw, 2 * bx + 3); ++cx) {
                    const Sums &c = cells[std::size_t(cy) * std::size_t(cw) + std::size_t(cx)];
                    ridgeSum += c.ridgeGrey;
                    ridgeCount += c.ridges;
                    valleySum += c.valleyGrey;
                    valleyCount += c.valleys;
                }
            // A window with hardly any ridge or valley pixels shows no ridge structure.
            constexpr int kMinPixels = 8;
            const float c = ridgeCount > kMinPixels && valleyCount > kMinPixels
                ? float(valleySum) / float(valleyCount) - float(ridgeSum) / float(ridgeCount)
                : 0.0f;
            out.at(bx, by) = c;
            found.push_back(c);
        }
    if (found.empty())
        return out;
    std::nth_element(found.begin(), found.begin() + long(found.size() / 2), found.end());
    const float median = std::max(1.0f, found[found.size() / 2]);
    for (float &v : out.data)
        v /= median;
    return out;
}

} // namespace fpsdk

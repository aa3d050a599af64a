#include "fingerprint/sdk/MatcherStages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#if FP_MATCHER_WIDE
#include <immintrin.h>
#endif

namespace fpsdk::matching {

namespace {

// B's minutiae laid onto A, one array per coordinate, padded to whole blocks of 16.
struct MovedColumns {
    std::vector<float> x, y, cosA, sinA;
    size_t size = 0;
};

// Writes, for every pair of A's minutia i and B's moved minutia j that lie within limit[i]
// (squared distance) and within the direction window, the key (squared distance, i, j); returns
// how many. `out` holds at least pa.size() * mb.size() + 16 keys.
size_t collectClosePortable(const std::vector<CylinderSet::Point> &pa, const float *limit, const MovedColumns &mb,
                            float minCos, std::uint64_t *out)
{
    size_t found = 0;
    // Every pair is written and only the close ones are kept: whether one is close is
    // unpredictable, a branch on it is slow.
    for (size_t i = 0; i < pa.size(); ++i)
        for (size_t j = 0; j < mb.size; ++j) {
            const float dx = pa[i].x - mb.x[j], dy = pa[i].y - mb.y[j];
            const float d2 = dx * dx + dy * dy;
            const bool close = (d2 <= limit[i]) & (pa[i].cosA * mb.cosA[j] + pa[i].sinA * mb.sinA[j] >= minCos);
            // Distances are non-negative floats, whose bit patterns order as they do: closest
            // first, equal distances by index, so the result does not depend on the sorting algorithm.
            out[found] = std::uint64_t(std::bit_cast<std::uint32_t>(d2)) << 32 | std::uint64_t(i) << 16 | std::uint64_t(j);
            found += close;
        }
    return found;
}

#if FP_MATCHER_WIDE
// The same, sixteen minutiae of one side at a time, for each minutia of the other side: the
// side with fewer blocks of sixteen inside. Products and sums are separate instructions in the
// scalar order (no fused multiply-add), so every distance and every decision is the same.
// The close pairs of a block as keys (squared distance, i, j), written out; returns how many.
// `ij` is the first lane's i << 16 | j, `step` what the next lane adds.
FP_WIDE_TARGET [[gnu::always_inline]] inline size_t emitClose(unsigned close, __m512 d2, std::uint32_t ij, std::uint32_t step,
                                                            std::uint64_t *out)
{
    alignas(64) std::uint32_t dist[16];
    _mm512_store_si512(dist, _mm512_castps_si512(d2));
    size_t found = 0;
    for (; close != 0; close &= close - 1) {
        const unsigned lane = unsigned(__builtin_ctz(close));
        out[found++] = std::uint64_t(dist[lane]) << 32 | (ij + lane * step);
    }
    return found;
}

FP_WIDE_TARGET size_t collectCloseWide(const std::vector<CylinderSet::Point> &pa, const CylinderSet::Columns &ca, const float *limit,
                                       const MovedColumns &mb, float minCos, std::uint64_t *out)
{
    size_t found = 0;
    const size_t na = pa.size(), nb = mb.size;
    const __m512 cosLimit = _mm512_set1_ps(minCos);
    if (na * ((nb + 15) / 16) <= nb * ((na + 15) / 16)) {
        const size_t blocks = (nb + 15) / 16;
        const __mmask16 last = __mmask16(0xffffu >> (blocks * 16 - nb));
        for (size_t i = 0; i < na; ++i) {
            const __m512 ax = _mm512_set1_ps(pa[i].x), ay = _mm512_set1_ps(pa[i].y), ac = _mm512_set1_ps(pa[i].cosA),
                         as = _mm512_set1_ps(pa[i].sinA), lim = _mm512_set1_ps(limit[i]);
            for (size_t b = 0; b < blocks; ++b) {
                const size_t j = b * 16;
                const __m512 dx = _mm512_sub_ps(ax, _mm512_loadu_ps(mb.x.data() + j));
                const __m512 dy = _mm512_sub_ps(ay, _mm512_loadu_ps(mb.y.data() + j));
                const __m512 d2 = _mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy));
                const __m512 cs = _mm512_add_ps(_mm512_mul_ps(ac, _mm512_loadu_ps(mb.cosA.data() + j)),
                                                _mm512_mul_ps(as, _mm512_loadu_ps(mb.sinA.data() + j)));
                const unsigned close = _mm512_mask_cmp_ps_mask(
                    _mm512_mask_cmp_ps_mask(b + 1 == blocks ? last : __mmask16(0xffff), d2, lim, _CMP_LE_OQ), cs, cosLimit, _CMP_GE_OQ);
                // Close pairs are few: most blocks have none.
                if (close != 0)
                    found += emitClose(close, d2, std::uint32_t(i << 16 | j), 1, out + found);
            }
        }
    } else {
        const size_t blocks = (na + 15) / 16;
        const __mmask16 last = __mmask16(0xffffu >> (blocks * 16 - na));
        for (size_t j = 0; j < nb; ++j) {
            const __m512 bx = _mm512_set1_ps(mb.x[j]), by = _mm512_set1_ps(mb.y[j]), bc = _mm512_set1_ps(mb.cosA[j]),
                         bs = _mm512_set1_ps(mb.sinA[j]);
            for (size_t b = 0; b < blocks; ++b) {
                const size_t i = b * 16;
                const __m512 dx = _mm512_sub_ps(_mm512_loadu_ps(ca.x.data() + i), bx);
                const __m512 dy = _mm512_sub_ps(_mm512_loadu_ps(ca.y.data() + i), by);
                const __m512 d2 = _mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy));
                const __m512 cs = _mm512_add_ps(_mm512_mul_ps(_mm512_loadu_ps(ca.cosA.data() + i), bc),
                                                _mm512_mul_ps(_mm512_loadu_ps(ca.sinA.data() + i), bs));
                const unsigned close = _mm512_mask_cmp_ps_mask(
                    _mm512_mask_cmp_ps_mask(b + 1 == blocks ? last : __mmask16(0xffff), d2, _mm512_loadu_ps(limit + i), _CMP_LE_OQ), cs,
                    cosLimit, _CMP_GE_OQ);
                if (close != 0)
                    found += emitClose(close, d2, std::uint32_t(i << 16 | j), 1u << 16, out + found);
            }
        }
    }
    return found;
}
#endif

constexpr float kDistance = 9.0f; // pixels, at the anchor
constexpr float kStretch = 0.05f; // further pixels per pixel of distance from the anchor
const float kMinCos = float(std::cos(kPi / 9)); // directions within 20 degrees
constexpr float kMargin = 10.0f;                // shared area: bounding box of the other side, widened

// The one-to-one matches among the close pairs, closest first.
int matchClose(std::vector<std::uint64_t> &cands, size_t found, size_t na, size_t nb)
{
    thread_local std::vector<std::uint8_t> ua, ub;
    std::sort(cands.begin(), cands.begin() + long(found));
    ua.assign(na, 0);
    ub.assign(nb, 0);
    int matched = 0;
    for (size_t k = 0; k < found; ++k) {
        const size_t i = cands[k] >> 16 & 0xffff, j = cands[k] & 0xffff;
        if (!ua[i] && !ub[j]) {
            ua[i] = ub[j] = 1;
            ++matched;
        }
    }
    return matched;
}

Agreement agreeAtPortable(const CylinderSet &A, const CylinderSet &B, int ia, int ib)
{
    const auto &pa = A.points(), &pb = B.points();
    const auto &a0 = pa[size_t(ia)], &b0 = pb[size_t(ib)];
    // Rotation taking b0's direction onto a0's, as a unit complex number.
    const float c = a0.cosA * b0.cosA + a0.sinA * b0.sinA;
    const float s = a0.sinA * b0.cosA - a0.cosA * b0.sinA;
    struct Moved {
        float x, y, cosA, sinA;
    };
    thread_local std::vector<Moved> tb;
    thread_local std::vector<std::uint64_t> cands;
    tb.resize(pb.size());
    for (size_t j = 0; j < pb.size(); ++j) {
        const float dx = pb[j].x - b0.x, dy = pb[j].y - b0.y;
        tb[j] = {a0.x + dx * c - dy * s, a0.y + dx * s + dy * c, pb[j].cosA * c - pb[j].sinA * s,
                 pb[j].cosA * s + pb[j].sinA * c};
    }
    thread_local MovedColumns mb;
    mb.size = tb.size();
    const size_t padded = (tb.size() + 15) / 16 * 16;
    mb.x.resize(padded);
    mb.y.resize(padded);
    mb.cosA.resize(padded);
    mb.sinA.resize(padded);
    for (size_t j = 0; j < tb.size(); ++j) {
        mb.x[j] = tb[j].x;
        mb.y[j] = tb[j].y;
        mb.cosA[j] = tb[j].cosA;
        mb.sinA[j] = tb[j].sinA;
    }
    thread_local std::vector<float> limit;
    limit.resize(pa.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        const float reach = std::sqrt((pa[i].x - a0.x) * (pa[i].x - a0.x) + (pa[i].y - a0.y) * (pa[i].y - a0.y));
        // Skin stretches: the farther from the anchor, the more a minutia may have moved.
        const float tolerance = kDistance + kStretch * reach;
        limit[i] = tolerance * tolerance;
    }
    if (cands.size() < pa.size() * tb.size() + 16)
        cands.resize(pa.size() * tb.size() + 16);
    Agreement g;
    g.matched = matchClose(cands, collectClosePortable(pa, limit.data(), mb, kMinCos, cands.data()), pa.size(), pb.size());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto &p : tb)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    for (const auto &p : pa)
        g.sharedA += p.x >= minX - kMargin && p.x <= maxX + kMargin && p.y >= minY - kMargin && p.y <= maxY + kMargin;
    minX = minY = 1e9f;
    maxX = maxY = -1e9f;
    for (const auto &p : pa)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    for (const auto &p : tb)
        g.sharedB += p.x >= minX - kMargin && p.x <= maxX + kMargin && p.y >= minY - kMargin && p.y <= maxY + kMargin;
    // A's minutiae spread over A's box; each of B's shared minutiae catches one by chance with
    // the probability that one lies within its tolerance disc and direction window.
    const double area = std::max(1.0f, (maxX - minX + 2 * kMargin) * (maxY - minY + 2 * kMargin));
    double discs = 0;
    for (size_t j = 0; j < tb.size(); ++j) {
        const float dx = tb[j].x - a0.x, dy = tb[j].y - a0.y;
        const float t = kDistance + kStretch * std::sqrt(dx * dx + dy * dy);
        discs += kPi * t * t;
    }
    const double meanDisc = tb.empty() ? 0 : discs / double(tb.size());
    g.chance = double(g.sharedA) / area * meanDisc * (2 * kPi / 9) / (2 * kPi) * g.sharedB;
    return g;
}

void sortFewPortable(std::uint64_t *keys, size_t n) { std::sort(keys, keys + n); }
#if FP_MATCHER_WIDE
// The same without branches for up to 32 keys: each key's place is the number of keys below it.
FP_WIDE_TARGET void sortFewWide(std::uint64_t *keys, size_t n)
{
    if (n > 32) {
        std::sort(keys, keys + n);
        return;
    }
    const std::uint32_t all = n == 32 ? ~0u : (1u << n) - 1;
    const __mmask8 m0 = __mmask8(all), m1 = __mmask8(all >> 8), m2 = __mmask8(all >> 16), m3 = __mmask8(all >> 24);
    const __m512i k0 = _mm512_maskz_loadu_epi64(m0, keys), k1 = _mm512_maskz_loadu_epi64(m1, keys + 8),
                  k2 = _mm512_maskz_loadu_epi64(m2, keys + 16), k3 = _mm512_maskz_loadu_epi64(m3, keys + 24);
    alignas(64) std::uint64_t copy[32];
    _mm512_store_si512(copy, k0);
    _mm512_store_si512(copy + 8, k1);
    _mm512_store_si512(copy + 16, k2);
    _mm512_store_si512(copy + 24, k3);
    for (size_t k = 0; k < n; ++k) {
        const __m512i v = _mm512_set1_epi64(std::int64_t(copy[k]));
        const int below = __builtin_popcount(_mm512_mask_cmplt_epu64_mask(m0, k0, v))
            + __builtin_popcount(_mm512_mask_cmplt_epu64_mask(m1, k1, v)) + __builtin_popcount(_mm512_mask_cmplt_epu64_mask(m2, k2, v))
            + __builtin_popcount(_mm512_mask_cmplt_epu64_mask(m3, k3, v));
        keys[below] = copy[k];
    }
}
#endif

#if FP_MATCHER_WIDE
// The same without a branch per pair where they are few (as usual): ordered by sortFewWide, and
// whether a pair is still free is not branched on.
FP_WIDE_TARGET int matchCloseWide(std::vector<std::uint64_t> &cands, size_t found, size_t na, size_t nb)
{
    thread_local std::vector<std::uint8_t> ua, ub;
    sortFewWide(cands.data(), found);
    ua.assign(na, 0);
    ub.assign(nb, 0);
    int matched = 0;
    for (size_t k = 0; k < found; ++k) {
        const size_t i = cands[k] >> 16 & 0xffff, j = cands[k] & 0xffff;
        const std::uint8_t free = !(ua[i] | ub[j]);
        ua[i] |= free;
        ub[j] |= free;
        matched += free;
    }
    return matched;
}
#endif

#if FP_MATCHER_WIDE
// The vector forms' working buffers, one set per thread, padded to whole blocks of 16.
struct VectorScratch {
    MovedColumns mb;                  // B's minutiae moved onto A
    std::vector<float> limit;         // per minutia of A: squared reach of its tolerance
    std::vector<float> tolerance;     // per moved minutia of B: its tolerance radius
    std::vector<std::uint64_t> cands; // the close pairs' keys
};

VectorScratch &vectorScratch(size_t na, size_t nb)
{
    thread_local VectorScratch scratch;
    const size_t paddedB = (nb + 15) / 16 * 16, paddedA = (na + 15) / 16 * 16;
    scratch.mb.size = nb;
    scratch.mb.x.resize(paddedB);
    scratch.mb.y.resize(paddedB);
    scratch.mb.cosA.resize(paddedB);
    scratch.mb.sinA.resize(paddedB);
    scratch.tolerance.resize(paddedB);
    scratch.limit.resize(paddedA);
    if (scratch.cands.size() < na * nb + 16)
        scratch.cands.resize(na * nb + 16);
    return scratch;
}

// A's minutiae spread over A's box (width x height, before the margin); each of B's shared
// minutiae catches one by chance with the probability that one lies within its tolerance disc
// and direction window. In the portable form's order, so that the value is the same.
double chanceMatches(const Agreement &g, float width, float height, const float *tolerance, size_t nb)
{
    const double area = std::max(1.0f, (width + 2 * kMargin) * (height + 2 * kMargin));
    double discs = 0;
    for (size_t j = 0; j < nb; ++j)
        discs += kPi * tolerance[j] * tolerance[j];
    const double meanDisc = nb == 0 ? 0 : discs / double(nb);
    return double(g.sharedA) / area * meanDisc * (2 * kPi / 9) / (2 * kPi) * g.sharedB;
}
#endif

#if FP_MATCHER_WIDE
// The same, sixteen minutiae at a time, every value as there: products and sums in the scalar
// order without fused multiply-adds, minima and maxima exact, the disc areas summed in order.
FP_WIDE_TARGET Agreement agreeAtWide(const CylinderSet &A, const CylinderSet &B, int ia, int ib)
{
#if defined(__clang__)
#pragma clang fp contract(off) // the scalar lines too
#endif
    const auto &pa = A.points(), &pb = B.points();
    const auto &ca = A.columns(), &cb = B.columns();
    const size_t na = pa.size(), nb = pb.size();
    const auto &a0 = pa[size_t(ia)], &b0 = pb[size_t(ib)];
    const float c = a0.cosA * b0.cosA + a0.sinA * b0.sinA;
    const float s = a0.sinA * b0.cosA - a0.cosA * b0.sinA;
    VectorScratch &scratch = vectorScratch(na, nb);
    MovedColumns &mb = scratch.mb;
    std::vector<float> &limit = scratch.limit, &tolerance = scratch.tolerance;
    std::vector<std::uint64_t> &cands = scratch.cands;
    const __m512 vc = _mm512_set1_ps(c), vs = _mm512_set1_ps(s);
    const __m512 ax0 = _mm512_set1_ps(a0.x), ay0 = _mm512_set1_ps(a0.y);
    const __m512 distance = _mm512_set1_ps(kDistance), stretch = _mm512_set1_ps(kStretch);
    __m512 minX = _mm512_set1_ps(1e9f), minY = minX, maxX = _mm512_set1_ps(-1e9f), maxY = maxX;
    for (size_t j = 0; j < nb; j += 16) {
        const __mmask16 inside = nb - j >= 16 ? __mmask16(0xffff) : __mmask16((1u << (nb - j)) - 1);
        const __m512 dx = _mm512_sub_ps(_mm512_loadu_ps(cb.x.data() + j), _mm512_set1_ps(b0.x));
        const __m512 dy = _mm512_sub_ps(_mm512_loadu_ps(cb.y.data() + j), _mm512_set1_ps(b0.y));
        const __m512 x = _mm512_sub_ps(_mm512_add_ps(ax0, _mm512_mul_ps(dx, vc)), _mm512_mul_ps(dy, vs));
        const __m512 y = _mm512_add_ps(_mm512_add_ps(ay0, _mm512_mul_ps(dx, vs)), _mm512_mul_ps(dy, vc));
        const __m512 bc = _mm512_loadu_ps(cb.cosA.data() + j), bs = _mm512_loadu_ps(cb.sinA.data() + j);
        _mm512_storeu_ps(mb.x.data() + j, x);
        _mm512_storeu_ps(mb.y.data() + j, y);
        _mm512_storeu_ps(mb.cosA.data() + j, _mm512_sub_ps(_mm512_mul_ps(bc, vc), _mm512_mul_ps(bs, vs)));
        _mm512_storeu_ps(mb.sinA.data() + j, _mm512_add_ps(_mm512_mul_ps(bc, vs), _mm512_mul_ps(bs, vc)));
        minX = _mm512_mask_min_ps(minX, inside, minX, x);
        maxX = _mm512_mask_max_ps(maxX, inside, maxX, x);
        minY = _mm512_mask_min_ps(minY, inside, minY, y);
        maxY = _mm512_mask_max_ps(maxY, inside, maxY, y);
        const __m512 ex = _mm512_sub_ps(x, ax0), ey = _mm512_sub_ps(y, ay0);
        _mm512_storeu_ps(tolerance.data() + j,
                         _mm512_add_ps(distance, _mm512_mul_ps(stretch, _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(ex, ex),
                                                                                                     _mm512_mul_ps(ey, ey))))));
    }
    const float bMinX = _mm512_reduce_min_ps(minX) - kMargin, bMaxX = _mm512_reduce_max_ps(maxX) + kMargin;
    const float bMinY = _mm512_reduce_min_ps(minY) - kMargin, bMaxY = _mm512_reduce_max_ps(maxY) + kMargin;
    minX = minY = _mm512_set1_ps(1e9f);
    maxX = maxY = _mm512_set1_ps(-1e9f);
    Agreement g;
    for (size_t i = 0; i < na; i += 16) {
        const __mmask16 inside = na - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (na - i)) - 1);
        const __m512 x = _mm512_loadu_ps(ca.x.data() + i), y = _mm512_loadu_ps(ca.y.data() + i);
        const __m512 ex = _mm512_sub_ps(x, ax0), ey = _mm512_sub_ps(y, ay0);
        const __m512 t = _mm512_add_ps(distance, _mm512_mul_ps(stretch, _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(ex, ex),
                                                                                                      _mm512_mul_ps(ey, ey)))));
        _mm512_storeu_ps(limit.data() + i, _mm512_mul_ps(t, t));
        minX = _mm512_mask_min_ps(minX, inside, minX, x);
        maxX = _mm512_mask_max_ps(maxX, inside, maxX, x);
        minY = _mm512_mask_min_ps(minY, inside, minY, y);
        maxY = _mm512_mask_max_ps(maxY, inside, maxY, y);
        __mmask16 in = _mm512_mask_cmp_ps_mask(inside, x, _mm512_set1_ps(bMinX), _CMP_GE_OQ);
        in = _mm512_mask_cmp_ps_mask(in, x, _mm512_set1_ps(bMaxX), _CMP_LE_OQ);
        in = _mm512_mask_cmp_ps_mask(in, y, _mm512_set1_ps(bMinY), _CMP_GE_OQ);
        in = _mm512_mask_cmp_ps_mask(in, y, _mm512_set1_ps(bMaxY), _CMP_LE_OQ);
        g.sharedA += __builtin_popcount(in);
    }
    const float aMinX = _mm512_reduce_min_ps(minX), aMaxX = _mm512_reduce_max_ps(maxX);
    const float aMinY = _mm512_reduce_min_ps(minY), aMaxY = _mm512_reduce_max_ps(maxY);
    for (size_t j = 0; j < nb; j += 16) {
        const __mmask16 inside = nb - j >= 16 ? __mmask16(0xffff) : __mmask16((1u << (nb - j)) - 1);
        const __m512 x = _mm512_loadu_ps(mb.x.data() + j), y = _mm512_loadu_ps(mb.y.data() + j);
        __mmask16 in = _mm512_mask_cmp_ps_mask(inside, x, _mm512_set1_ps(aMinX - kMargin), _CMP_GE_OQ);
        in = _mm512_mask_cmp_ps_mask(in, x, _mm512_set1_ps(aMaxX + kMargin), _CMP_LE_OQ);
        in = _mm512_mask_cmp_ps_mask(in, y, _mm512_set1_ps(aMinY - kMargin), _CMP_GE_OQ);
        in = _mm512_mask_cmp_ps_mask(in, y, _mm512_set1_ps(aMaxY + kMargin), _CMP_LE_OQ);
        g.sharedB += __builtin_popcount(in);
    }
    g.matched = matchCloseWide(cands, collectCloseWide(pa, ca, limit.data(), mb, kMinCos, cands.data()), na, nb);
    g.chance = chanceMatches(g, aMaxX - aMinX, aMaxY - aMinY, tolerance.data(), nb);
    return g;
}

#endif

#if FP_MATCHER_WIDE
// The alignment check on 256-bit vectors, eight minutiae at a time: the 512-bit form's steps with
// the same operations in the same order, so every value is the same.
#define FP_AVX2 FP_AVX2_TARGET [[gnu::always_inline]] inline

// Lanes below `count` of eight, as a mask of whole lanes.
FP_AVX2 __m256 lanesBelow(size_t count)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(int(std::min<size_t>(count, 8))), lanes));
}
FP_AVX2 float lowest(__m256 v)
{
    __m128 m = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m = _mm_min_ps(m, _mm_movehl_ps(m, m));
    return _mm_cvtss_f32(_mm_min_ss(m, _mm_shuffle_ps(m, m, 1)));
}
FP_AVX2 float highest(__m256 v)
{
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    return _mm_cvtss_f32(_mm_max_ss(m, _mm_shuffle_ps(m, m, 1)));
}
// The lanes of (x, y) within the box, of those in `inside`.
FP_AVX2 int countInBox(__m256 inside, __m256 x, __m256 y, float minX, float maxX, float minY, float maxY)
{
    __m256 in = _mm256_and_ps(inside, _mm256_cmp_ps(x, _mm256_set1_ps(minX), _CMP_GE_OQ));
    in = _mm256_and_ps(in, _mm256_cmp_ps(x, _mm256_set1_ps(maxX), _CMP_LE_OQ));
    in = _mm256_and_ps(in, _mm256_cmp_ps(y, _mm256_set1_ps(minY), _CMP_GE_OQ));
    in = _mm256_and_ps(in, _mm256_cmp_ps(y, _mm256_set1_ps(maxY), _CMP_LE_OQ));
    return __builtin_popcount(unsigned(_mm256_movemask_ps(in)));
}
// The close pairs of a block as keys (squared distance, i, j), written out; returns how many.
FP_AVX2 size_t emitCloseAvx2(unsigned close, __m256 d2, std::uint32_t ij, std::uint32_t step, std::uint64_t *out)
{
    alignas(32) std::uint32_t dist[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(dist), _mm256_castps_si256(d2));
    size_t found = 0;
    for (; close != 0; close &= close - 1) {
        const unsigned lane = unsigned(__builtin_ctz(close));
        out[found++] = std::uint64_t(dist[lane]) << 32 | (ij + lane * step);
    }
    return found;
}

// The lanes past the last minutia are never close: there B's moved x is not a number and A's
// limit is below 0 (see agreeAtAvx2()).
FP_AVX2_TARGET size_t collectCloseAvx2(const std::vector<CylinderSet::Point> &pa, const CylinderSet::Columns &ca, const float *limit,
                                       const MovedColumns &mb, float minCos, std::uint64_t *out)
{
    size_t found = 0;
    const size_t na = pa.size(), nb = mb.size;
    const __m256 cosLimit = _mm256_set1_ps(minCos);
    if (na * ((nb + 7) / 8) <= nb * ((na + 7) / 8)) {
        for (size_t i = 0; i < na; ++i) {
            const __m256 ax = _mm256_set1_ps(pa[i].x), ay = _mm256_set1_ps(pa[i].y), ac = _mm256_set1_ps(pa[i].cosA),
                         as = _mm256_set1_ps(pa[i].sinA), lim = _mm256_set1_ps(limit[i]);
            for (size_t j = 0; j < nb; j += 8) {
                const __m256 dx = _mm256_sub_ps(ax, _mm256_loadu_ps(mb.x.data() + j));
                const __m256 dy = _mm256_sub_ps(ay, _mm256_loadu_ps(mb.y.data() + j));
                const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
                const __m256 cs = _mm256_add_ps(_mm256_mul_ps(ac, _mm256_loadu_ps(mb.cosA.data() + j)),
                                                _mm256_mul_ps(as, _mm256_loadu_ps(mb.sinA.data() + j)));
                const __m256 close = _mm256_and_ps(_mm256_cmp_ps(d2, lim, _CMP_LE_OQ), _mm256_cmp_ps(cs, cosLimit, _CMP_GE_OQ));
                const unsigned bits = unsigned(_mm256_movemask_ps(close));
                // Close pairs are few: most blocks have none.
                if (bits != 0)
                    found += emitCloseAvx2(bits, d2, std::uint32_t(i << 16 | j), 1, out + found);
            }
        }
    } else {
        for (size_t j = 0; j < nb; ++j) {
            const __m256 bx = _mm256_set1_ps(mb.x[j]), by = _mm256_set1_ps(mb.y[j]), bc = _mm256_set1_ps(mb.cosA[j]),
                         bs = _mm256_set1_ps(mb.sinA[j]);
            for (size_t i = 0; i < na; i += 8) {
                const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(ca.x.data() + i), bx);
                const __m256 dy = _mm256_sub_ps(_mm256_loadu_ps(ca.y.data() + i), by);
                const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
                const __m256 cs = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(ca.cosA.data() + i), bc),
                                                _mm256_mul_ps(_mm256_loadu_ps(ca.sinA.data() + i), bs));
                const __m256 close = _mm256_and_ps(_mm256_cmp_ps(d2, _mm256_loadu_ps(limit + i), _CMP_LE_OQ),
                                                   _mm256_cmp_ps(cs, cosLimit, _CMP_GE_OQ));
                const unsigned bits = unsigned(_mm256_movemask_ps(close));
                if (bits != 0)
                    found += emitCloseAvx2(bits, d2, std::uint32_t(i << 16 | j), 1u << 16, out + found);
            }
        }
    }
    return found;
}

// Up to 32 keys without branches: each key's place is the number of keys below it. Unsigned
// order by signed comparisons, with the top bits flipped.
FP_AVX2_TARGET void sortFewAvx2(std::uint64_t *keys, size_t n)
{
    if (n > 32) {
        std::sort(keys, keys + n);
        return;
    }
    const __m256i flip = _mm256_set1_epi64x(std::int64_t(1ull << 63));
    // Lanes past n hold the largest key, which counts as below none.
    alignas(32) std::uint64_t copy[32];
    std::fill(copy, copy + 32, ~0ull);
    std::copy(keys, keys + n, copy);
    __m256i k[8];
    for (int q = 0; q < 8; ++q)
        k[q] = _mm256_xor_si256(_mm256_load_si256(reinterpret_cast<const __m256i *>(copy + 4 * q)), flip);
    const int blocks = int(n + 3) / 4;
    for (size_t u = 0; u < n; ++u) {
        const __m256i v = _mm256_set1_epi64x(std::int64_t(copy[u] ^ (1ull << 63)));
        int below = 0;
        for (int q = 0; q < blocks; ++q)
            below += __builtin_popcount(unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(v, k[q])))));
        keys[below] = copy[u];
    }
}

FP_AVX2_TARGET int matchCloseAvx2(std::vector<std::uint64_t> &cands, size_t found, size_t na, size_t nb)
{
    thread_local std::vector<std::uint8_t> ua, ub;
    sortFewAvx2(cands.data(), found);
    ua.assign(na, 0);
    ub.assign(nb, 0);
    int matched = 0;
    for (size_t k = 0; k < found; ++k) {
        const size_t i = cands[k] >> 16 & 0xffff, j = cands[k] & 0xffff;
        const std::uint8_t free = !(ua[i] | ub[j]);
        ua[i] |= free;
        ub[j] |= free;
        matched += free;
    }
    return matched;
}

FP_AVX2_TARGET Agreement agreeAtAvx2(const CylinderSet &A, const CylinderSet &B, int ia, int ib)
{
    const auto &pa = A.points(), &pb = B.points();
    const auto &ca = A.columns(), &cb = B.columns();
    const size_t na = pa.size(), nb = pb.size();
    const auto &a0 = pa[size_t(ia)], &b0 = pb[size_t(ib)];
    const float c = a0.cosA * b0.cosA + a0.sinA * b0.sinA;
    const float s = a0.sinA * b0.cosA - a0.cosA * b0.sinA;
    VectorScratch &scratch = vectorScratch(na, nb);
    MovedColumns &mb = scratch.mb;
    std::vector<float> &limit = scratch.limit, &tolerance = scratch.tolerance;
    std::vector<std::uint64_t> &cands = scratch.cands;
    const __m256 vc = _mm256_set1_ps(c), vs = _mm256_set1_ps(s);
    const __m256 ax0 = _mm256_set1_ps(a0.x), ay0 = _mm256_set1_ps(a0.y);
    const __m256 distance = _mm256_set1_ps(kDistance), stretch = _mm256_set1_ps(kStretch);
    const __m256 far = _mm256_set1_ps(1e9f), nearFar = _mm256_set1_ps(-1e9f);
    __m256 minX = far, minY = far, maxX = nearFar, maxY = nearFar;
    for (size_t j = 0; j < nb; j += 8) {
        const __m256 inside = lanesBelow(nb - j);
        const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(cb.x.data() + j), _mm256_set1_ps(b0.x));
        const __m256 dy = _mm256_sub_ps(_mm256_loadu_ps(cb.y.data() + j), _mm256_set1_ps(b0.y));
        const __m256 x = _mm256_sub_ps(_mm256_add_ps(ax0, _mm256_mul_ps(dx, vc)), _mm256_mul_ps(dy, vs));
        const __m256 y = _mm256_add_ps(_mm256_add_ps(ay0, _mm256_mul_ps(dx, vs)), _mm256_mul_ps(dy, vc));
        const __m256 bc = _mm256_loadu_ps(cb.cosA.data() + j), bs = _mm256_loadu_ps(cb.sinA.data() + j);
        _mm256_storeu_ps(mb.x.data() + j, x);
        _mm256_storeu_ps(mb.y.data() + j, y);
        _mm256_storeu_ps(mb.cosA.data() + j, _mm256_sub_ps(_mm256_mul_ps(bc, vc), _mm256_mul_ps(bs, vs)));
        _mm256_storeu_ps(mb.sinA.data() + j, _mm256_add_ps(_mm256_mul_ps(bc, vs), _mm256_mul_ps(bs, vc)));
        minX = _mm256_min_ps(minX, _mm256_blendv_ps(far, x, inside));
        maxX = _mm256_max_ps(maxX, _mm256_blendv_ps(nearFar, x, inside));
        minY = _mm256_min_ps(minY, _mm256_blendv_ps(far, y, inside));
        maxY = _mm256_max_ps(maxY, _mm256_blendv_ps(nearFar, y, inside));
        const __m256 ex = _mm256_sub_ps(x, ax0), ey = _mm256_sub_ps(y, ay0);
        _mm256_storeu_ps(tolerance.data() + j,
                         _mm256_add_ps(distance, _mm256_mul_ps(stretch, _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(ex, ex),
                                                                                                     _mm256_mul_ps(ey, ey))))));
    }
    const float bMinX = lowest(minX) - kMargin, bMaxX = highest(maxX) + kMargin;
    const float bMinY = lowest(minY) - kMargin, bMaxY = highest(maxY) + kMargin;
    minX = minY = far;
    maxX = maxY = nearFar;
    Agreement g;
    for (size_t i = 0; i < na; i += 8) {
        const __m256 inside = lanesBelow(na - i);
        const __m256 x = _mm256_loadu_ps(ca.x.data() + i), y = _mm256_loadu_ps(ca.y.data() + i);
        const __m256 ex = _mm256_sub_ps(x, ax0), ey = _mm256_sub_ps(y, ay0);
        const __m256 t = _mm256_add_ps(distance, _mm256_mul_ps(stretch, _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(ex, ex),
                                                                                                      _mm256_mul_ps(ey, ey)))));
        _mm256_storeu_ps(limit.data() + i, _mm256_mul_ps(t, t));
        minX = _mm256_min_ps(minX, _mm256_blendv_ps(far, x, inside));
        maxX = _mm256_max_ps(maxX, _mm256_blendv_ps(nearFar, x, inside));
        minY = _mm256_min_ps(minY, _mm256_blendv_ps(far, y, inside));
        maxY = _mm256_max_ps(maxY, _mm256_blendv_ps(nearFar, y, inside));
        g.sharedA += countInBox(inside, x, y, bMinX, bMaxX, bMinY, bMaxY);
    }
    const float aMinX = lowest(minX), aMaxX = highest(maxX);
    const float aMinY = lowest(minY), aMaxY = highest(maxY);
    // The lanes past the last minutia of either side can then never be close: no lane needs masking.
    std::fill(mb.x.begin() + long(nb), mb.x.end(), std::numeric_limits<float>::quiet_NaN());
    std::fill(limit.begin() + long(na), limit.end(), -1.0f);
    for (size_t j = 0; j < nb; j += 8)
        g.sharedB += countInBox(lanesBelow(nb - j), _mm256_loadu_ps(mb.x.data() + j), _mm256_loadu_ps(mb.y.data() + j), aMinX - kMargin,
                                aMaxX + kMargin, aMinY - kMargin, aMaxY + kMargin);
    g.matched = matchCloseAvx2(cands, collectCloseAvx2(pa, ca, limit.data(), mb, kMinCos, cands.data()), na, nb);
    g.chance = chanceMatches(g, aMaxX - aMinX, aMaxY - aMinY, tolerance.data(), nb);
    return g;
}
#undef FP_AVX2
#endif

} // namespace

Agreement agreeAt(const CylinderSet &A, const CylinderSet &B, int ia, int ib)
{
#if FP_MATCHER_WIDE
    if (wideInstructions().avx512)
        return agreeAtWide(A, B, ia, ib);
    if (wideInstructions().avx2)
        return agreeAtAvx2(A, B, ia, ib);
#endif
    return agreeAtPortable(A, B, ia, ib);
}

void sortFew(std::uint64_t *keys, std::size_t n)
{
#if FP_MATCHER_WIDE
    if (wideInstructions().avx512)
        return sortFewWide(keys, n);
    if (wideInstructions().avx2)
        return sortFewAvx2(keys, n);
#endif
    sortFewPortable(keys, n);
}

} // namespace fpsdk::matching

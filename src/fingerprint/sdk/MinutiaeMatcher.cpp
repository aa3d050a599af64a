#include "MinutiaeMatcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace fpsdk {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMinCommonShare = 0.6;      // share of cells both cylinders must cover
constexpr int kMaxPairs = 24;                // pairs taken into the consolidation
constexpr int kIterations = 5;
constexpr double kKeepOwn = 0.5;
constexpr int kAnchors = 5;
constexpr int kMinShared = 12;
constexpr int kMaxShared = 35;

// Both views must agree: many locally similar minutiae and a large share of minutiae that fall
// into place under one alignment.
double combine(double local, double global)
{
    return std::sqrt(std::min(1.0, local * 10) * global);
}

struct SqrtTable {
    std::array<float, CylinderSet::kSections * CylinderSet::kCells * CylinderSet::kCells + 1> v{};
    SqrtTable()
    {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = std::sqrt(float(i));
    }
};
const SqrtTable &roots()
{
    static const SqrtTable t;
    return t;
}

// 1 / (1 + e^x), tabulated over [-10, 10].
struct Sigmoid {
    std::array<float, 1025> v{};
    Sigmoid()
    {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = float(1.0 / (1.0 + std::exp(-10.0 + 20.0 * double(i) / 1024.0)));
    }
    float operator()(double x) const
    {
        const double p = (x + 10.0) * 1024.0 / 20.0;
        if (p <= 0)
            return v.front();
        if (p >= 1024)
            return v.back();
        return v[size_t(p)];
    }
};
const Sigmoid &sigmoid()
{
    static const Sigmoid s;
    return s;
}

// Psi of the cylinder method with a negative slope: near 1 below mu, near 0 above.
float falling(double value, double mu, double tau) { return sigmoid()(tau * (value - mu)); }

// Bit counts of two cylinders over the cells both cover: set in A, set in B, set in only one.
// `overlap` is false when they share too few cells to be compared at all.
struct BitCounts {
    int na = 0;
    int nb = 0;
    int nx = 0;
    bool overlap = false;
};

BitCounts countBits(const CylinderSet::Cylinder &a, const CylinderSet::Cylinder &b)
{
    constexpr int W = CylinderSet::kWords;
    std::array<std::uint64_t, W> common;
    int shared = 0;
    for (int w = 0; w < W; ++w) {
        common[size_t(w)] = a.valid[size_t(w)] & b.valid[size_t(w)];
        shared += std::popcount(common[size_t(w)]);
    }
    BitCounts c;
    if (shared < kMinCommonShare * std::min(a.validCount, b.validCount))
        return c;
    c.overlap = true;
    for (int k = 0; k < CylinderSet::kSections; ++k)
        for (int w = 0; w < W; ++w) {
            const std::uint64_t x = a.bits[size_t(k * W + w)] & common[size_t(w)];
            const std::uint64_t y = b.bits[size_t(k * W + w)] & common[size_t(w)];
            c.na += std::popcount(x);
            c.nb += std::popcount(y);
            c.nx += std::popcount(x ^ y);
        }
    return c;
}

float localSimilarity(const BitCounts &c)
{
    if (!c.overlap || c.na + c.nb == 0)
        return 0.0f;
    const auto &r = roots().v;
    return 1.0f - r[size_t(c.nx)] / (r[size_t(c.na)] + r[size_t(c.nb)]);
}

// A pair as one key: similarities are positive floats, whose bit patterns order as they do, so
// the keys order by similarity (highest first) and then by minutia indices.
std::uint64_t pairKey(float similarity, int i, int j)
{
    return std::uint64_t(0xffffffffu - std::bit_cast<std::uint32_t>(similarity)) << 32 | std::uint64_t(std::uint16_t(i)) << 16
        | std::uint16_t(j);
}
float keySimilarity(std::uint64_t key) { return std::bit_cast<float>(std::uint32_t(0xffffffffu - std::uint32_t(key >> 32))); }

// Pairs are chosen from bins of similarity, the most similar bin first.
constexpr int kBins = 512;
int binOf(float similarity) { return kBins - 1 - std::min(kBins - 1, int(similarity * kBins)); }

// Turned by more than 70 degrees: not the same minutia. The pairs that align two impressions
// of one finger in the sample sets turn by under 50 degrees in 99 comparisons of 100.
const float kMinPairCos = float(std::cos(kPi * 7 / 18));
bool turnedLittle(float c1, float s1, float c2, float s2) { return c1 * c2 + s1 * s2 >= kMinPairCos; }

// Writes the key and the bin of every pair of A's minutia i and a minutia of B that has some
// similarity; returns how many. `out` and `bins` hold at least B's count + 16 entries; `scratch`
// is working space of the same size.
size_t pairRowPortable(const CylinderSet &A, int i, const CylinderSet &B, std::uint64_t *out, std::uint16_t *bins,
                       std::uint64_t *)
{
    const auto &a = A.cylinders()[size_t(i)];
    const auto &p = A.points()[size_t(i)];
    const auto &bs = B.cylinders();
    const auto &pb = B.points();
    size_t found = 0;
    for (size_t j = 0; j < bs.size(); ++j) {
        if (!turnedLittle(p.cosA, p.sinA, pb[j].cosA, pb[j].sinA))
            continue;
        const float s = localSimilarity(countBits(a, bs[j]));
        out[found] = pairKey(s, i, int(j));
        bins[found] = std::uint16_t(binOf(s));
        found += s > 0;
    }
    return found;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 512-bit population counts, where the processor has them: first the list of B's
// minutiae that pass the direction test, then their bit counts, then their similarities eight at
// a time. Every operation on floats is the scalar one in its order and precision (the square
// roots are exact as the table's), so every key is the same.
static_assert(CylinderSet::kWords == 4 && CylinderSet::kSections * CylinderSet::kWords == 24);

#if defined(__clang__)
// clang contracts only within one source expression, and each intrinsic here is its own.
#define FP_PAIRS_TARGET [[gnu::target("avx512f,avx512vl,avx512dq,avx512bw,avx512vpopcntdq,avx512ifma")]]
#else
#define FP_PAIRS_TARGET [[gnu::target("avx512f,avx512vl,avx512dq,avx512bw,avx512vpopcntdq,avx512ifma"), gnu::optimize("fp-contract=off")]]
#endif
FP_PAIRS_TARGET size_t pairRowWide(const CylinderSet &A, int i, const CylinderSet &B, std::uint64_t *out, std::uint16_t *bins,
                                   std::uint64_t *scratch)
{
    const auto &a = A.cylinders()[size_t(i)];
    const auto &p = A.points()[size_t(i)];
    const auto &bs = B.cylinders();
    const auto &col = B.columns();
    const size_t nb = bs.size();
    // The candidates' indices, packed 32 bits each into the scratch space.
    auto *list = reinterpret_cast<std::uint32_t *>(scratch);
    size_t m = 0;
    {
        const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m512 ac = _mm512_set1_ps(p.cosA), as = _mm512_set1_ps(p.sinA);
        for (size_t j = 0; j < nb; j += 16) {
            const __mmask16 inside = nb - j >= 16 ? __mmask16(0xffff) : __mmask16((1u << (nb - j)) - 1);
            const __m512 cs = _mm512_add_ps(_mm512_mul_ps(ac, _mm512_loadu_ps(col.cosA.data() + j)),
                                            _mm512_mul_ps(as, _mm512_loadu_ps(col.sinA.data() + j)));
            const __mmask16 keep = _mm512_mask_cmp_ps_mask(inside, cs, _mm512_set1_ps(kMinPairCos), _CMP_GE_OQ);
            _mm512_storeu_si512(list + m, _mm512_maskz_compress_epi32(keep, _mm512_add_epi32(lanes, _mm512_set1_epi32(int(j)))));
            m += size_t(__builtin_popcount(keep));
        }
    }
    // Their counts side by side in one 64-bit sum: set in A, set in B, set in both (at most
    // 1,536 each) and twice the common cells (at most 512). The three planes of a side are
    // first added bit by bit into a ones and a twos plane (count = ones + 2 twos), so each
    // count takes two population counts instead of three; set in only one is A + B - 2 both.
    std::uint64_t *packed = out;
    {
        const __m256i validA = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a.valid.data()));
        const __m512i a0 = _mm512_loadu_si512(a.bits.data()), a1 = _mm512_loadu_si512(a.bits.data() + 8),
                      a2 = _mm512_loadu_si512(a.bits.data() + 16);
        const __m512i onesA = _mm512_ternarylogic_epi64(a0, a1, a2, 0x96), twosA = _mm512_ternarylogic_epi64(a0, a1, a2, 0xe8);
        for (size_t t = 0; t < m; ++t) {
            const auto &b = bs[list[t]];
            const __m256i common = _mm256_and_si256(validA, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b.valid.data())));
            // Two planes of four words per 512-bit register: the common cells twice over.
            const __m512i mask = _mm512_broadcast_i64x4(common);
            const __m512i b0 = _mm512_loadu_si512(b.bits.data()), b1 = _mm512_loadu_si512(b.bits.data() + 8),
                          b2 = _mm512_loadu_si512(b.bits.data() + 16);
            const __m512i onesB = _mm512_ternarylogic_epi64(b0, b1, b2, 0x96), twosB = _mm512_ternarylogic_epi64(b0, b1, b2, 0xe8);
            // Set in both, within the common cells (a & b & mask).
            const __m512i e0 = _mm512_ternarylogic_epi64(a0, b0, mask, 0x80), e1 = _mm512_ternarylogic_epi64(a1, b1, mask, 0x80),
                          e2 = _mm512_ternarylogic_epi64(a2, b2, mask, 0x80);
            // Each count's share moved into its field by one multiply-add: ones at weight 1,
            // twos at weight 2, fields 16 bits apart.
            const __m512i chainA = _mm512_madd52lo_epu64(
                _mm512_madd52lo_epu64(_mm512_add_epi64(_mm512_popcnt_epi64(_mm512_and_si512(onesA, mask)),
                                                       _mm512_slli_epi64(_mm512_popcnt_epi64(mask), 48)),
                                      _mm512_popcnt_epi64(_mm512_and_si512(twosA, mask)), _mm512_set1_epi64(2)),
                _mm512_popcnt_epi64(_mm512_and_si512(onesB, mask)), _mm512_set1_epi64(1ll << 16));
            const __m512i chainB = _mm512_madd52lo_epu64(
                _mm512_madd52lo_epu64(_mm512_slli_epi64(_mm512_popcnt_epi64(_mm512_and_si512(twosB, mask)), 17),
                                      _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(e0, e1, e2, 0x96)), _mm512_set1_epi64(1ll << 32)),
                _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(e0, e1, e2, 0xe8)), _mm512_set1_epi64(1ll << 33));
            const __m512i both = _mm512_add_epi64(chainA, chainB);
            packed[t] = std::uint64_t(_mm512_reduce_add_epi64(both));
        }
    }
    // Similarities eight at a time; the keys of those above 0 written over the counts already used.
    size_t found = 0;
    const __m512i field = _mm512_set1_epi64(0xffff);
    const __m256i validCountA = _mm256_set1_epi32(a.validCount);
    const __m512i row = _mm512_set1_epi64(std::int64_t(std::uint16_t(i)) << 16);
    for (size_t t = 0; t < m; t += 8) {
        const __mmask8 inside = m - t >= 8 ? __mmask8(0xff) : __mmask8((1u << (m - t)) - 1);
        const __m512i v = _mm512_maskz_loadu_epi64(inside, packed + t);
        const __m256i j = _mm256_maskz_loadu_epi32(inside, list + t);
        const __m256i na = _mm512_cvtepi64_epi32(_mm512_and_si512(v, field));
        const __m256i nb_ = _mm512_cvtepi64_epi32(_mm512_and_si512(_mm512_srli_epi64(v, 16), field));
        const __m256i nx = _mm256_sub_epi32(_mm256_add_epi32(na, nb_),
                                            _mm256_slli_epi32(_mm512_cvtepi64_epi32(_mm512_and_si512(_mm512_srli_epi64(v, 32), field)), 1));
        const __m256i shared = _mm512_cvtepi64_epi32(_mm512_srli_epi64(v, 49));
        const __m256i smaller = _mm256_min_epi32(validCountA, _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), inside, j,
                                                                                          col.validCount.data(), 4));
        const __mmask8 overlap = _mm512_cmp_pd_mask(_mm512_cvtepi32_pd(shared),
                                                    _mm512_mul_pd(_mm512_set1_pd(kMinCommonShare), _mm512_cvtepi32_pd(smaller)), _CMP_GE_OQ);
        const __mmask8 any = _mm256_cmpgt_epi32_mask(_mm256_add_epi32(na, nb_), _mm256_setzero_si256());
        const __m256 s = _mm256_sub_ps(_mm256_set1_ps(1.0f),
                                       _mm256_div_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(nx)),
                                                     _mm256_add_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(na)),
                                                                   _mm256_sqrt_ps(_mm256_cvtepi32_ps(nb_)))));
        const __mmask8 keep = inside & overlap & any & _mm256_cmp_ps_mask(s, _mm256_setzero_ps(), _CMP_GT_OQ);
        const __m512i high = _mm512_slli_epi64(
            _mm512_sub_epi64(_mm512_set1_epi64(0xffffffff), _mm512_cvtepu32_epi64(_mm256_castps_si256(s))), 32);
        const __m512i key = _mm512_or_si512(high, _mm512_or_si512(row, _mm512_cvtepu32_epi64(j)));
        _mm512_storeu_si512(out + found, _mm512_maskz_compress_epi64(keep, key));
        const __m256i bin = _mm256_sub_epi32(
            _mm256_set1_epi32(kBins - 1),
            _mm256_min_epi32(_mm256_set1_epi32(kBins - 1), _mm256_cvttps_epi32(_mm256_mul_ps(s, _mm256_set1_ps(float(kBins))))));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(bins + found), _mm256_cvtepi32_epi16(_mm256_maskz_compress_epi32(keep, bin)));
        found += size_t(__builtin_popcount(keep));
    }
    return found;
}
#undef FP_PAIRS_TARGET

// The processor's wide instructions, asked once; each routine below picks its variant from them.
const bool hasAvx512 = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f"));
const bool hasWidePairs = hasAvx512 && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")
    && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512ifma");
const auto pairRow = hasWidePairs ? pairRowWide : pairRowPortable;
#else
constexpr auto pairRow = pairRowPortable;
#endif

// The rotation from direction (c1, s1) to direction (c2, s2), as a unit vector.
struct Turn {
    float c;
    float s;
};
Turn turn(float c1, float s1, float c2, float s2) { return {c1 * c2 + s1 * s2, c1 * s2 - s1 * c2}; }

struct Pair {
    float similarity;
    short a;
    short b;
};

// The chosen pairs' minutiae, one array per coordinate and side, padded to whole blocks of 16.
struct ChosenColumns {
    std::vector<float> ax, ay, ac, as, bx, by, bc, bs;
};

// Geometric compatibility of pairs t and k: their distances and angles agree.
float compatibility(const ChosenColumns &p, size_t t, size_t k)
{
    const float ax = p.ax[k] - p.ax[t], ay = p.ay[k] - p.ay[t], bx = p.bx[k] - p.bx[t], by = p.by[k] - p.by[t];
    const float da = std::sqrt(ax * ax + ay * ay), db = std::sqrt(bx * bx + by * by);
    const float d1 = std::fabs(da - db);
    // Angle differences as chords of unit vectors: close to the angle itself where it
    // matters (under 30 degrees) and free of trigonometric calls.
    const Turn ta = turn(p.ac[t], p.as[t], p.ac[k], p.as[k]), tb = turn(p.bc[t], p.bs[t], p.bc[k], p.bs[k]);
    const float d2 = std::sqrt((ta.c - tb.c) * (ta.c - tb.c) + (ta.s - tb.s) * (ta.s - tb.s));
    const Turn sa = da > 0 ? turn(p.ac[t], p.as[t], ax / da, ay / da) : Turn{1, 0};
    const Turn sb = db > 0 ? turn(p.bc[t], p.bs[t], bx / db, by / db) : Turn{1, 0};
    const float d3 = std::sqrt((sa.c - sb.c) * (sa.c - sb.c) + (sa.s - sb.s) * (sa.s - sb.s));
    return falling(d1, 5.0, 8.0 / 5.0) * falling(d2, kPi / 12, 30.0) * falling(d3, kPi / 12, 30.0);
}

void compatibilitiesPortable(const ChosenColumns &p, int n, float *rho)
{
    for (int t = 0; t < n; ++t)
        for (int k = t + 1; k < n; ++k)
            rho[t * n + k] = rho[k * n + t] = compatibility(p, size_t(t), size_t(k));
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, sixteen pairs k at a time: every operation as in the scalar code, in its order and
// precision, without fused multiply-adds, so every value is the same.
#if defined(__clang__)
// clang contracts only within one source expression, and each intrinsic here is its own.
#define FP_WIDE_TARGET [[gnu::target("avx512f")]]
#else
#define FP_WIDE_TARGET [[gnu::target("avx512f"), gnu::optimize("fp-contract=off")]]
#endif
#define FP_WIDE FP_WIDE_TARGET [[gnu::always_inline]] inline
// turn(c1, s1, c2, s2) = {c1 c2 + s1 s2, c1 s2 - s1 c2}
FP_WIDE __m512 turnC(__m512 c1, __m512 s1, __m512 c2, __m512 s2)
{
    return _mm512_add_ps(_mm512_mul_ps(c1, c2), _mm512_mul_ps(s1, s2));
}
FP_WIDE __m512 turnS(__m512 c1, __m512 s1, __m512 c2, __m512 s2)
{
    return _mm512_sub_ps(_mm512_mul_ps(c1, s2), _mm512_mul_ps(s1, c2));
}
FP_WIDE __m512 chord(__m512 c1, __m512 s1, __m512 c2, __m512 s2)
{
    const __m512 dc = _mm512_sub_ps(c1, c2), ds = _mm512_sub_ps(s1, s2);
    return _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(dc, dc), _mm512_mul_ps(ds, ds)));
}
// falling() of eight values: the table index computed in double precision as there.
FP_WIDE __m256 fallingHalf(__m256 v, double mu, double tau)
{
    const __m512d x = _mm512_mul_pd(_mm512_set1_pd(tau), _mm512_sub_pd(_mm512_cvtps_pd(v), _mm512_set1_pd(mu)));
    __m512d q = _mm512_div_pd(_mm512_mul_pd(_mm512_add_pd(x, _mm512_set1_pd(10.0)), _mm512_set1_pd(1024.0)),
                              _mm512_set1_pd(20.0));
    q = _mm512_min_pd(_mm512_max_pd(q, _mm512_setzero_pd()), _mm512_set1_pd(1024.0));
    return _mm256_i32gather_ps(sigmoid().v.data(), _mm512_cvttpd_epi32(q), 4);
}
FP_WIDE __m512 fallingWide(__m512 value, double mu, double tau)
{
    const __m256 lo = fallingHalf(_mm512_castps512_ps256(value), mu, tau);
    const __m256 hi = fallingHalf(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(value), 1)), mu, tau);
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(lo)), _mm256_castps_pd(hi), 1));
}
#undef FP_WIDE

// compatibility() of sixteen pairs (t, k), given t's and k's coordinates.
FP_WIDE_TARGET [[gnu::always_inline]] inline __m512 compatibilityWide(__m512 tax, __m512 tay, __m512 tbx, __m512 tby, __m512 tac,
                                                                     __m512 tas, __m512 tbc, __m512 tbs, __m512 kax, __m512 kay,
                                                                     __m512 kbx, __m512 kby, __m512 kac, __m512 kas, __m512 kbc,
                                                                     __m512 kbs)
{
    const __m512 ax = _mm512_sub_ps(kax, tax);
    const __m512 ay = _mm512_sub_ps(kay, tay);
    const __m512 bx = _mm512_sub_ps(kbx, tbx);
    const __m512 by = _mm512_sub_ps(kby, tby);
    const __m512 da = _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(ax, ax), _mm512_mul_ps(ay, ay)));
    const __m512 db = _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(bx, bx), _mm512_mul_ps(by, by)));
    const __m512 d1 = _mm512_abs_ps(_mm512_sub_ps(da, db));
    const __m512 d2 = chord(turnC(tac, tas, kac, kas), turnS(tac, tas, kac, kas), turnC(tbc, tbs, kbc, kbs), turnS(tbc, tbs, kbc, kbs));
    const __mmask16 aPos = _mm512_cmp_ps_mask(da, _mm512_setzero_ps(), _CMP_GT_OQ);
    const __mmask16 bPos = _mm512_cmp_ps_mask(db, _mm512_setzero_ps(), _CMP_GT_OQ);
    const __m512 one = _mm512_set1_ps(1.0f), zero = _mm512_setzero_ps();
    const __m512 uax = _mm512_div_ps(ax, da), uay = _mm512_div_ps(ay, da);
    const __m512 ubx = _mm512_div_ps(bx, db), uby = _mm512_div_ps(by, db);
    const __m512 sac = _mm512_mask_blend_ps(aPos, one, turnC(tac, tas, uax, uay));
    const __m512 sas = _mm512_mask_blend_ps(aPos, zero, turnS(tac, tas, uax, uay));
    const __m512 sbc = _mm512_mask_blend_ps(bPos, one, turnC(tbc, tbs, ubx, uby));
    const __m512 sbs = _mm512_mask_blend_ps(bPos, zero, turnS(tbc, tbs, ubx, uby));
    const __m512 d3 = chord(sac, sas, sbc, sbs);
    return _mm512_mul_ps(_mm512_mul_ps(fallingWide(d1, 5.0, 8.0 / 5.0), fallingWide(d2, kPi / 12, 30.0)), fallingWide(d3, kPi / 12, 30.0));
}

FP_WIDE_TARGET void compatibilitiesWide(const ChosenColumns &p, int n, float *rho)
{
    alignas(64) float r[16];
    if (n <= 32) {
        // Every pair t < k in blocks of sixteen, the coordinates picked from two registers.
        thread_local std::vector<std::int32_t> ts, ks;
        thread_local int listed = -1; // the n that ts and ks list the pairs of
        if (listed != n) {
            listed = n;
            ts.clear();
            ks.clear();
            for (int t = 0; t < n; ++t)
                for (int k = t + 1; k < n; ++k)
                    ts.push_back(t), ks.push_back(k);
            ts.resize((ts.size() + 15) / 16 * 16, 0);
            ks.resize(ts.size(), 0);
        }
        const size_t count = size_t(n * (n - 1) / 2);
        const std::vector<float> *columns[8] = {&p.ax, &p.ay, &p.bx, &p.by, &p.ac, &p.as, &p.bc, &p.bs};
        __m512 lo[8], hi[8];
        for (int c = 0; c < 8; ++c) {
            lo[c] = _mm512_loadu_ps(columns[c]->data());
            hi[c] = _mm512_loadu_ps(columns[c]->data() + 16);
        }
        for (size_t q = 0; q < count; q += 16) {
            const __m512i it = _mm512_loadu_si512(ts.data() + q), ik = _mm512_loadu_si512(ks.data() + q);
            __m512 vt[8], vk[8];
            for (int c = 0; c < 8; ++c) {
                vt[c] = _mm512_permutex2var_ps(lo[c], it, hi[c]);
                vk[c] = _mm512_permutex2var_ps(lo[c], ik, hi[c]);
            }
            const __m512 v = compatibilityWide(vt[0], vt[1], vt[2], vt[3], vt[4], vt[5], vt[6], vt[7], vk[0], vk[1], vk[2], vk[3],
                                               vk[4], vk[5], vk[6], vk[7]);
            _mm512_store_ps(r, v);
            for (size_t j = 0; j < 16 && q + j < count; ++j)
                rho[ts[q + j] * n + ks[q + j]] = rho[ks[q + j] * n + ts[q + j]] = r[j];
        }
        return;
    }
    for (int t = 0; t < n; ++t) {
        const __m512 tax = _mm512_set1_ps(p.ax[size_t(t)]), tay = _mm512_set1_ps(p.ay[size_t(t)]),
                     tbx = _mm512_set1_ps(p.bx[size_t(t)]), tby = _mm512_set1_ps(p.by[size_t(t)]),
                     tac = _mm512_set1_ps(p.ac[size_t(t)]), tas = _mm512_set1_ps(p.as[size_t(t)]),
                     tbc = _mm512_set1_ps(p.bc[size_t(t)]), tbs = _mm512_set1_ps(p.bs[size_t(t)]);
        for (int k0 = t + 1; k0 < n; k0 += 16) {
            const size_t k = size_t(k0);
            const __m512 v = compatibilityWide(tax, tay, tbx, tby, tac, tas, tbc, tbs, _mm512_loadu_ps(p.ax.data() + k),
                                               _mm512_loadu_ps(p.ay.data() + k), _mm512_loadu_ps(p.bx.data() + k),
                                               _mm512_loadu_ps(p.by.data() + k), _mm512_loadu_ps(p.ac.data() + k),
                                               _mm512_loadu_ps(p.as.data() + k), _mm512_loadu_ps(p.bc.data() + k),
                                               _mm512_loadu_ps(p.bs.data() + k));
            _mm512_store_ps(r, v);
            for (int j = 0; j < 16 && k0 + j < n; ++j)
                rho[t * n + k0 + j] = rho[(k0 + j) * n + t] = r[j];
        }
    }
}

const auto compatibilities = hasAvx512 ? compatibilitiesWide : compatibilitiesPortable;
#else
constexpr auto compatibilities = compatibilitiesPortable;
#endif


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

#if defined(__x86_64__) && defined(__GNUC__)
// The same, sixteen of B's minutiae at a time. Products and sums are separate instructions in
// the scalar order (no fused multiply-add), so every distance and every decision is the same.
FP_WIDE_TARGET size_t collectCloseWide(
    const std::vector<CylinderSet::Point> &pa, const float *limit, const MovedColumns &mb, float minCos, std::uint64_t *out)
{
    size_t found = 0;
    const __m512 cosLimit = _mm512_set1_ps(minCos);
    const size_t blocks = (mb.size + 15) / 16;
    const __mmask16 last = __mmask16(0xffffu >> (blocks * 16 - mb.size));
    alignas(64) std::uint32_t dist[16];
    for (size_t i = 0; i < pa.size(); ++i) {
        const __m512 ax = _mm512_set1_ps(pa[i].x), ay = _mm512_set1_ps(pa[i].y), ac = _mm512_set1_ps(pa[i].cosA),
                     as = _mm512_set1_ps(pa[i].sinA), lim = _mm512_set1_ps(limit[i]);
        for (size_t b = 0; b < blocks; ++b) {
            const size_t j = b * 16;
            const __m512 dx = _mm512_sub_ps(ax, _mm512_loadu_ps(mb.x.data() + j));
            const __m512 dy = _mm512_sub_ps(ay, _mm512_loadu_ps(mb.y.data() + j));
            const __m512 d2 = _mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy));
            const __m512 cs = _mm512_add_ps(_mm512_mul_ps(ac, _mm512_loadu_ps(mb.cosA.data() + j)),
                                            _mm512_mul_ps(as, _mm512_loadu_ps(mb.sinA.data() + j)));
            unsigned close = _mm512_mask_cmp_ps_mask(_mm512_mask_cmp_ps_mask(b + 1 == blocks ? last : __mmask16(0xffff), d2, lim,
                                                                             _CMP_LE_OQ),
                                                     cs, cosLimit, _CMP_GE_OQ);
            // Close pairs are few: most blocks have none.
            if (close == 0)
                continue;
            _mm512_store_si512(dist, _mm512_castps_si512(d2));
            for (; close != 0; close &= close - 1) {
                const unsigned lane = unsigned(__builtin_ctz(close));
                out[found++] = std::uint64_t(dist[lane]) << 32 | std::uint64_t(i) << 16 | std::uint64_t(j + lane);
            }
        }
    }
    return found;
}

const auto collectClose = hasAvx512 ? collectCloseWide : collectClosePortable;
#else
constexpr auto collectClose = collectClosePortable;
#endif

// Counts the minutiae that agree once B is laid onto A by the transform that takes pair
// (ia, ib) onto each other; also counts, on each side, the minutiae in the shared area.
struct Agreement {
    int matched = 0;
    int sharedA = 0;
    int sharedB = 0;
    double chance = 0; // matches to expect from minutiae scattered at random at these densities
};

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
    g.matched = matchClose(cands, collectClose(pa, limit.data(), mb, kMinCos, cands.data()), pa.size(), pb.size());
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

// Sorts a few distinct keys in place.
void sortFewPortable(std::uint64_t *keys, size_t n) { std::sort(keys, keys + n); }
#if defined(__x86_64__) && defined(__GNUC__)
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
const auto sortFew = hasAvx512 ? sortFewWide : sortFewPortable;
#else
constexpr auto sortFew = sortFewPortable;
#endif

#if defined(__x86_64__) && defined(__GNUC__)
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

#if defined(__x86_64__) && defined(__GNUC__)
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
    thread_local MovedColumns mb;
    thread_local std::vector<float> limit, tolerance;
    thread_local std::vector<std::uint64_t> cands;
    const size_t paddedB = (nb + 15) / 16 * 16, paddedA = (na + 15) / 16 * 16;
    mb.size = nb;
    mb.x.resize(paddedB);
    mb.y.resize(paddedB);
    mb.cosA.resize(paddedB);
    mb.sinA.resize(paddedB);
    tolerance.resize(paddedB);
    limit.resize(paddedA);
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
    if (cands.size() < na * nb + 16)
        cands.resize(na * nb + 16);
    g.matched = matchCloseWide(cands, collectCloseWide(pa, limit.data(), mb, kMinCos, cands.data()), na, nb);
    const double area = std::max(1.0f, (aMaxX - aMinX + 2 * kMargin) * (aMaxY - aMinY + 2 * kMargin));
    double discs = 0;
    for (size_t j = 0; j < nb; ++j)
        discs += kPi * tolerance[j] * tolerance[j];
    const double meanDisc = nb == 0 ? 0 : discs / double(nb);
    g.chance = double(g.sharedA) / area * meanDisc * (2 * kPi / 9) / (2 * kPi) * g.sharedB;
    return g;
}

const auto agreeAt = hasAvx512 ? agreeAtWide : agreeAtPortable;
#else
constexpr auto agreeAt = agreeAtPortable;
#endif

// One round of relaxation: each of the n chosen pairs keeps part of its value and takes the
// rest from the others, weighted by their compatibility (rho, n x n, symmetric).
void relaxPortable(const float *rho, int n, float *lambda)
{
    // All pairs' supports at once, each summed in the order of k: rho is symmetric, so row k
    // holds what every pair t gets from pair k.
    std::array<float, kMaxPairs> support{};
    for (int k = 0; k < n; ++k) {
        const float lk = lambda[k];
        const float *row = rho + size_t(k) * size_t(n);
        for (int t = 0; t < n; ++t)
            support[size_t(t)] += row[t] * lk;
    }
    for (int t = 0; t < n; ++t)
        lambda[t] = float(kKeepOwn * lambda[t] + (1 - kKeepOwn) * (n > 1 ? support[size_t(t)] / float(n - 1) : 0));
}
#if defined(__x86_64__) && defined(__GNUC__)
// The same, sixteen pairs a vector: each pair's support summed in the order of k, every
// operation as in the portable round, so every value is the same.
static_assert(kMaxPairs <= 32);
FP_WIDE_TARGET void relaxWide(const float *rho, int n, float *lambda)
{
    const __mmask16 m0 = __mmask16(n >= 16 ? 0xffff : (1u << n) - 1), m1 = __mmask16(n >= 32 ? 0xffff : n > 16 ? (1u << (n - 16)) - 1 : 0);
    __m512 s0 = _mm512_setzero_ps(), s1 = _mm512_setzero_ps();
    for (int k = 0; k < n; ++k) {
        const __m512 lk = _mm512_set1_ps(lambda[k]);
        const float *row = rho + size_t(k) * size_t(n);
        s0 = _mm512_add_ps(s0, _mm512_mul_ps(_mm512_maskz_loadu_ps(m0, row), lk));
        s1 = _mm512_add_ps(s1, _mm512_mul_ps(_mm512_maskz_loadu_ps(m1, row + 16), lk));
    }
    const __m512 others = _mm512_set1_ps(float(n - 1));
    const __m512d own = _mm512_set1_pd(kKeepOwn), shared = _mm512_set1_pd(1 - kKeepOwn);
    alignas(64) float own32[32] = {}, out[32];
    std::copy(lambda, lambda + n, own32);
    const __m512 q[2] = {n > 1 ? _mm512_div_ps(s0, others) : _mm512_setzero_ps(), n > 1 ? _mm512_div_ps(s1, others) : _mm512_setzero_ps()};
    for (int h = 0; h < 4; ++h) {
        const __m512 qv = q[h / 2], lv = _mm512_load_ps(own32 + 16 * (h / 2));
        const __m256 qh = h % 2 == 0 ? _mm512_castps512_ps256(qv) : _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(qv), 1));
        const __m256 lh = h % 2 == 0 ? _mm512_castps512_ps256(lv) : _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(lv), 1));
        _mm256_store_ps(out + 8 * h, _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(own, _mm512_cvtps_pd(lh)),
                                                                   _mm512_mul_pd(shared, _mm512_cvtps_pd(qh)))));
    }
    std::copy(out, out + n, lambda);
}
const auto relaxRound = hasAvx512 ? relaxWide : relaxPortable;
#else
constexpr auto relaxRound = relaxPortable;
#endif

// Sorts keys [0, count) that are already in order of bins (start[b] is where bin b begins) into
// `out`, each key moved within its bin only. Keys are distinct (they hold the minutia indices).
void sortBinsPortable(const std::uint64_t *keys, size_t count, const int *, std::uint64_t *out)
{
    std::copy(keys, keys + count, out);
    for (size_t k = 1; k < count; ++k) {
        const std::uint64_t v = out[k];
        size_t to = k;
        for (; to != 0 && out[to - 1] > v; --to)
            out[to] = out[to - 1];
        out[to] = v;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same without a branch per key: a key's place is its bin's start plus the number of keys
// of its bin below it, counted sixteen at a time. Bins are small; a larger one is sorted by
// insertion.
FP_WIDE_TARGET void sortBinsWide(const std::uint64_t *keys, size_t count, const int *start, std::uint64_t *out)
{
    for (size_t k = 0; k < count; ++k) {
        const std::uint64_t v = keys[k];
        const int b = binOf(keySimilarity(v));
        const int from = start[b], size = start[b + 1] - from;
        if (size > 16) [[unlikely]] {
            if (int(k) == from)
                sortBinsPortable(keys + from, size_t(size), start, out + from);
            continue;
        }
        const __m512i key = _mm512_set1_epi64(std::int64_t(v));
        const unsigned lanes = (1u << size) - 1;
        const __mmask8 m0 = __mmask8(lanes), m1 = __mmask8(lanes >> 8);
        const __m512i lo = _mm512_maskz_loadu_epi64(m0, keys + from), hi = _mm512_maskz_loadu_epi64(m1, keys + from + 8);
        const int below = __builtin_popcount(_mm512_mask_cmplt_epu64_mask(m0, lo, key))
            + __builtin_popcount(_mm512_mask_cmplt_epu64_mask(m1, hi, key));
        out[size_t(from + below)] = v;
    }
}
const auto sortBins = hasAvx512 ? sortBinsWide : sortBinsPortable;
#else
constexpr auto sortBins = sortBinsPortable;
#endif

} // namespace

double MinutiaeMatcher::score(const CylinderSet &A, const CylinderSet &B)
{
    const auto &ca = A.cylinders(), &cb = B.cylinders();
    const auto &pa = A.points(), &pb = B.points();
    const int na = int(ca.size()), nb = int(cb.size());
    if (na == 0 || nb == 0)
        return 0.0;

    // Every pair with some similarity, as one key (see pairKey). Similarities take few distinct
    // values: with the indices as tie-break the choice below does not depend on the order of work.
    thread_local std::vector<std::uint64_t> keys, scratch;
    thread_local std::vector<std::uint16_t> keyBins;
    keys.resize(size_t(na) * size_t(nb) + 16);
    keyBins.resize(keys.size());
    scratch.resize(size_t(nb) + 16);
    size_t found = 0;
    for (int i = 0; i < na; ++i)
        found += pairRow(A, i, B, keys.data() + found, keyBins.data() + found, scratch.data());
    if (found == 0)
        return 0.0;

    // Greedy one-to-one choice of the most similar pairs. Only the first few in the order of
    // the keys can be chosen: the keys are put into bins of similarity, highest first, and only
    // the bins that the shortlist reaches are sorted.
    const int wanted = std::min({kMaxPairs, na, nb});
    const size_t shortlist = std::min(found, size_t(8 * wanted));
    std::array<int, kBins + 1> start{};
    for (size_t k = 0; k < found; ++k)
        ++start[keyBins[k]];
    // The bins as far as the shortlist reaches; every key is placed (no branch), those past
    // them at the end.
    int bins = 0;
    for (size_t total = 0; total < shortlist;)
        total += size_t(start[size_t(bins++)]);
    for (int b = 0, total = 0; b <= kBins; ++b) {
        const int count = start[size_t(b)];
        start[size_t(b)] = total;
        total += count;
    }
    thread_local std::vector<std::uint64_t> binned;
    binned.resize(found);
    {
        std::array<int, kBins + 1> fill = start;
        for (size_t k = 0; k < found; ++k)
            binned[size_t(fill[keyBins[k]]++)] = keys[k];
    }
    thread_local std::vector<Pair> chosen;
    thread_local std::vector<std::uint8_t> usedA, usedB;
    chosen.resize(size_t(wanted));
    usedA.assign(size_t(na), 0);
    usedB.assign(size_t(nb), 0);
    // The keys of the shortlist's bins sorted: they are in order of bins already, so each key
    // moves within its bin only.
    thread_local std::vector<std::uint64_t> sorted;
    sorted.resize(size_t(start[size_t(bins)]));
    sortBins(binned.data(), sorted.size(), start.data(), sorted.data());
    const auto first = sorted.begin();
    int n = 0;
    // Whether a pair is free is unpredictable: every pair is written, only free ones kept.
    for (auto k = first; k != first + long(shortlist); ++k) {
        const auto a = short(*k >> 16 & 0xffff), bb = short(*k & 0xffff);
        const std::uint8_t free = !(usedA[size_t(a)] | usedB[size_t(bb)]);
        usedA[size_t(a)] |= free;
        usedB[size_t(bb)] |= free;
        chosen[size_t(n)] = {keySimilarity(*k), a, bb};
        n += free;
        if (n == wanted)
            break;
    }
    chosen.resize(size_t(n));

    // Geometric compatibility of every two chosen pairs.
    thread_local std::vector<float> rho;
    rho.assign(size_t(n) * size_t(n), 0.0f);
    thread_local ChosenColumns cc;
    const size_t padded = size_t(n + 15) / 16 * 16 + 16;
    for (auto *v : {&cc.ax, &cc.ay, &cc.ac, &cc.as, &cc.bx, &cc.by, &cc.bc, &cc.bs})
        v->assign(padded, 0.0f);
    for (int t = 0; t < n; ++t) {
        const auto &a = pa[size_t(chosen[size_t(t)].a)], &b = pb[size_t(chosen[size_t(t)].b)];
        cc.ax[size_t(t)] = a.x, cc.ay[size_t(t)] = a.y, cc.ac[size_t(t)] = a.cosA, cc.as[size_t(t)] = a.sinA;
        cc.bx[size_t(t)] = b.x, cc.by[size_t(t)] = b.y, cc.bc[size_t(t)] = b.cosA, cc.bs[size_t(t)] = b.sinA;
    }
    compatibilities(cc, n, rho.data());

    thread_local std::vector<float> lambda;
    lambda.resize(size_t(n));
    for (int t = 0; t < n; ++t)
        lambda[size_t(t)] = chosen[size_t(t)].similarity;
    for (int it = 0; it < kIterations; ++it)
        relaxRound(rho.data(), n, lambda.data());

    // The pairs that kept most of their similarity carry the local score.
    const int smaller = std::min(A.minutiaCount(), B.minutiaCount());
    const double share = 1.0 / (1.0 + std::exp(-0.4 * (smaller - 20.0)));
    const int np = std::min(n, 4 + int(std::lround(share * 8)));
    // Pairs ordered by a non-negative value, highest first, then by index: the value's bit
    // pattern and the index as one key.
    thread_local std::vector<std::uint64_t> order;
    order.resize(size_t(n));
    auto byValue = [&](auto value) {
        for (int t = 0; t < n; ++t)
            order[size_t(t)] = std::uint64_t(0xffffffffu - std::bit_cast<std::uint32_t>(float(value(t)))) << 32 | std::uint32_t(t);
        sortFew(order.data(), order.size());
    };
    byValue([&](int t) { return lambda[size_t(t)] / std::max(1e-6f, chosen[size_t(t)].similarity); });
    double sum = 0;
    for (int t = 0; t < np; ++t)
        sum += lambda[size_t(std::uint32_t(order[size_t(t)]))];
    const double local = sum / np;

    // Global check: lay B onto A by the most supported pairs and count what agrees.
    byValue([&](int t) { return lambda[size_t(t)]; });
    double global = 0;
    for (int t = 0; t < std::min(n, kAnchors); ++t) {
        const Pair &p = chosen[size_t(std::uint32_t(order[size_t(t)]))];
        const Agreement g = agreeAt(A, B, p.a, p.b);
        // Past kMaxShared minutiae a side, what agrees counts in full: on a dense
        // print many of the shared minutiae are noise, and 30 agreeing of 80 is a certain match.
        const double denom = double(std::clamp(g.sharedA, kMinShared, kMaxShared))
            * double(std::clamp(g.sharedB, kMinShared, kMaxShared));
        // Dense minutiae (noisy prints) agree by chance more often: only what is beyond chance counts.
        const double beyondChance = std::max(0.0, double(g.matched) - g.chance);
        // With the cap, more agreeing minutiae than kMaxShared would pass 1: a score stays in [0, 1].
        global = std::max(global, std::min(1.0, beyondChance * beyondChance / denom));
    }
    return combine(local, global);
}

} // namespace fpsdk

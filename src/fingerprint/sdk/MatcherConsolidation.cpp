#include "fingerprint/sdk/MatcherStages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#if FP_MATCHER_WIDE
#include <immintrin.h>
#endif

namespace fpsdk::matching {

namespace {

constexpr double kKeepOwn = 0.5; // share of its own value a pair keeps in a round of relaxation

// 1 / (1 + e^x), tabulated over [-10, 10].
struct Sigmoid {
    std::array<float, 1025> v{};
    Sigmoid()
    {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = float(1.0 / (1.0 + std::exp(-10.0 + 20.0 * double(i) / 1024.0)));
    }
    float operator()(double x) const { return v[index(x)]; }
    // The entry for x: (x + 10) * 1024 / 20, rounded down and kept within the table.
    static size_t index(double x)
    {
        const double y = (x + 10.0) * 1024.0;
        // A product by 1 / 20 is within three units in the last place of the quotient, on
        // the same side of every integer unless one is that close; then the quotient decides.
        double p = y * 0.05;
        if (p > -1 && p < 1025 && std::fabs(p - double(int(p + 1.5) - 1)) < 1e-9)
            p = y / 20.0;
        if (p <= 0)
            return 0;
        if (p >= 1024)
            return 1024;
        return size_t(p);
    }
};
const Sigmoid &sigmoid()
{
    static const Sigmoid s;
    return s;
}

// Psi of the cylinder method with a negative slope: near 1 below mu, near 0 above.
float falling(double value, double mu, double tau) { return sigmoid()(tau * (value - mu)); }

// The rotation from direction (c1, s1) to direction (c2, s2), as a unit vector.
struct Turn {
    float c;
    float s;
};
Turn turn(float c1, float s1, float c2, float s2) { return {c1 * c2 + s1 * s2, c1 * s2 - s1 * c2}; }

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

#if FP_MATCHER_WIDE
// The same, sixteen pairs k at a time: every operation as in the scalar code, in its order and
// precision, without fused multiply-adds, so every value is the same.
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
// falling() of eight values: the table index computed in double precision as there, the
// quotient only where the product is that close to an integer.
FP_WIDE __m256 fallingHalf(__m256 v, double mu, double tau)
{
    const __m512d x = _mm512_mul_pd(_mm512_set1_pd(tau), _mm512_sub_pd(_mm512_cvtps_pd(v), _mm512_set1_pd(mu)));
    const __m512d y = _mm512_mul_pd(_mm512_add_pd(x, _mm512_set1_pd(10.0)), _mm512_set1_pd(1024.0));
    __m512d q = _mm512_mul_pd(y, _mm512_set1_pd(0.05));
    const __m512d off = _mm512_sub_pd(q, _mm512_roundscale_pd(q, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    if (_mm512_cmp_pd_mask(_mm512_abs_pd(off), _mm512_set1_pd(1e-9), _CMP_LT_OQ) != 0) [[unlikely]]
        q = _mm512_div_pd(y, _mm512_set1_pd(20.0));
    q = _mm512_min_pd(_mm512_max_pd(q, _mm512_setzero_pd()), _mm512_set1_pd(1024.0));
    return _mm256_i32gather_ps(sigmoid().v.data(), _mm512_cvttpd_epi32(q), 4);
}
// falling() of sixteen values. The index is first computed in single precision, which stays
// within a thousandth of the double precision quotient (checked for every finite float with
// both parameter sets used below); only where that is near an integer is the double precision
// one needed.
FP_WIDE __m512 fallingWide(__m512 value, double mu, double tau)
{
    const __m512 q = _mm512_mul_ps(
        _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(value, _mm512_set1_ps(float(mu))), _mm512_set1_ps(float(tau))), _mm512_set1_ps(10.0f)),
        _mm512_set1_ps(1024.0f / 20.0f));
    const __m512 off = _mm512_sub_ps(q, _mm512_roundscale_ps(q, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    if (_mm512_cmp_ps_mask(_mm512_abs_ps(off), _mm512_set1_ps(1.0f / 512), _CMP_LT_OQ) != 0) [[unlikely]] {
        const __m256 lo = fallingHalf(_mm512_castps512_ps256(value), mu, tau);
        const __m256 hi = fallingHalf(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(value), 1)), mu, tau);
        return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(lo)), _mm256_castps_pd(hi), 1));
    }
    const __m512 index = _mm512_min_ps(_mm512_max_ps(q, _mm512_setzero_ps()), _mm512_set1_ps(1024.0f));
    return _mm512_i32gather_ps(_mm512_cvttps_epi32(index), sigmoid().v.data(), 4);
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
        // ts and ks list the pairs, above and below their places in rho.
        thread_local std::vector<std::int32_t> ts, ks, above, below;
        thread_local int listed = -1; // the n they are for
        if (listed != n) {
            listed = n;
            ts.clear();
            ks.clear();
            above.clear();
            below.clear();
            for (int t = 0; t < n; ++t)
                for (int k = t + 1; k < n; ++k)
                    ts.push_back(t), ks.push_back(k), above.push_back(t * n + k), below.push_back(k * n + t);
            for (auto *v : {&ts, &ks, &above, &below})
                v->resize((v->size() + 15) / 16 * 16, 0);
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
            const __mmask16 inside = count - q >= 16 ? __mmask16(0xffff) : __mmask16((1u << (count - q)) - 1);
            _mm512_mask_i32scatter_ps(rho, inside, _mm512_loadu_si512(above.data() + q), v, 4);
            _mm512_mask_i32scatter_ps(rho, inside, _mm512_loadu_si512(below.data() + q), v, 4);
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

#endif

#if FP_MATCHER_WIDE
// The same on 256-bit vectors, eight pairs k at a time: the 512-bit form's operations in the
// same order, so every value is the same.
#define FP_AVX2 FP_AVX2_TARGET [[gnu::always_inline]] inline
FP_AVX2 __m256 turnC8(__m256 c1, __m256 s1, __m256 c2, __m256 s2) { return _mm256_add_ps(_mm256_mul_ps(c1, c2), _mm256_mul_ps(s1, s2)); }
FP_AVX2 __m256 turnS8(__m256 c1, __m256 s1, __m256 c2, __m256 s2) { return _mm256_sub_ps(_mm256_mul_ps(c1, s2), _mm256_mul_ps(s1, c2)); }
FP_AVX2 __m256 chord8(__m256 c1, __m256 s1, __m256 c2, __m256 s2)
{
    const __m256 dc = _mm256_sub_ps(c1, c2), ds = _mm256_sub_ps(s1, s2);
    return _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dc, dc), _mm256_mul_ps(ds, ds)));
}
FP_AVX2 __m256 abs8(__m256 v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }
// The table index of falling() for four values, in double precision, as fallingHalf().
FP_AVX2 __m128i fallingIndexQuarter(__m128 v, double mu, double tau)
{
    const __m256d x = _mm256_mul_pd(_mm256_set1_pd(tau), _mm256_sub_pd(_mm256_cvtps_pd(v), _mm256_set1_pd(mu)));
    const __m256d y = _mm256_mul_pd(_mm256_add_pd(x, _mm256_set1_pd(10.0)), _mm256_set1_pd(1024.0));
    __m256d q = _mm256_mul_pd(y, _mm256_set1_pd(0.05));
    const __m256d off = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(q, _mm256_round_pd(q, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
    if (_mm256_movemask_pd(_mm256_cmp_pd(off, _mm256_set1_pd(1e-9), _CMP_LT_OQ)) != 0) [[unlikely]]
        q = _mm256_div_pd(y, _mm256_set1_pd(20.0));
    q = _mm256_min_pd(_mm256_max_pd(q, _mm256_setzero_pd()), _mm256_set1_pd(1024.0));
    return _mm256_cvttpd_epi32(q);
}
// The table index of falling() for eight values, as fallingWide(): in single precision unless
// that is near an integer in a lane that counts (`inside`). The entries are then read one by one:
// this processor family's gathers are slower than eight loads.
FP_AVX2 __m256i fallingIndex8(__m256 value, __m256 inside, double mu, double tau)
{
    const __m256 q = _mm256_mul_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(value, _mm256_set1_ps(float(mu))), _mm256_set1_ps(float(tau))), _mm256_set1_ps(10.0f)),
        _mm256_set1_ps(1024.0f / 20.0f));
    const __m256 off = abs8(_mm256_sub_ps(q, _mm256_round_ps(q, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
    if (_mm256_movemask_ps(_mm256_and_ps(inside, _mm256_cmp_ps(off, _mm256_set1_ps(1.0f / 512), _CMP_LT_OQ))) != 0) [[unlikely]]
        return _mm256_set_m128i(fallingIndexQuarter(_mm256_extractf128_ps(value, 1), mu, tau),
                                fallingIndexQuarter(_mm256_castps256_ps128(value), mu, tau));
    const __m256 index = _mm256_min_ps(_mm256_max_ps(q, _mm256_setzero_ps()), _mm256_set1_ps(1024.0f));
    return _mm256_cvttps_epi32(index);
}

FP_AVX2_TARGET void compatibilitiesAvx2(const ChosenColumns &p, int n, float *rho)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const float *table = sigmoid().v.data();
    alignas(32) std::int32_t i1[8], i2[8], i3[8];
    for (int t = 0; t < n; ++t) {
        const size_t ts = size_t(t);
        const __m256 tax = _mm256_set1_ps(p.ax[ts]), tay = _mm256_set1_ps(p.ay[ts]), tbx = _mm256_set1_ps(p.bx[ts]),
                     tby = _mm256_set1_ps(p.by[ts]), tac = _mm256_set1_ps(p.ac[ts]), tas = _mm256_set1_ps(p.as[ts]),
                     tbc = _mm256_set1_ps(p.bc[ts]), tbs = _mm256_set1_ps(p.bs[ts]);
        for (int k0 = t + 1; k0 < n; k0 += 8) {
            const size_t k = size_t(k0);
            const __m256 inside = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(n - k0), lanes));
            const __m256 ax = _mm256_sub_ps(_mm256_loadu_ps(p.ax.data() + k), tax);
            const __m256 ay = _mm256_sub_ps(_mm256_loadu_ps(p.ay.data() + k), tay);
            const __m256 bx = _mm256_sub_ps(_mm256_loadu_ps(p.bx.data() + k), tbx);
            const __m256 by = _mm256_sub_ps(_mm256_loadu_ps(p.by.data() + k), tby);
            const __m256 kac = _mm256_loadu_ps(p.ac.data() + k), kas = _mm256_loadu_ps(p.as.data() + k);
            const __m256 kbc = _mm256_loadu_ps(p.bc.data() + k), kbs = _mm256_loadu_ps(p.bs.data() + k);
            const __m256 da = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(ax, ax), _mm256_mul_ps(ay, ay)));
            const __m256 db = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(bx, bx), _mm256_mul_ps(by, by)));
            const __m256 d1 = abs8(_mm256_sub_ps(da, db));
            const __m256 d2 = chord8(turnC8(tac, tas, kac, kas), turnS8(tac, tas, kac, kas), turnC8(tbc, tbs, kbc, kbs),
                                     turnS8(tbc, tbs, kbc, kbs));
            const __m256 aPos = _mm256_cmp_ps(da, zero, _CMP_GT_OQ), bPos = _mm256_cmp_ps(db, zero, _CMP_GT_OQ);
            const __m256 uax = _mm256_div_ps(ax, da), uay = _mm256_div_ps(ay, da);
            const __m256 ubx = _mm256_div_ps(bx, db), uby = _mm256_div_ps(by, db);
            const __m256 sac = _mm256_blendv_ps(one, turnC8(tac, tas, uax, uay), aPos);
            const __m256 sas = _mm256_blendv_ps(zero, turnS8(tac, tas, uax, uay), aPos);
            const __m256 sbc = _mm256_blendv_ps(one, turnC8(tbc, tbs, ubx, uby), bPos);
            const __m256 sbs = _mm256_blendv_ps(zero, turnS8(tbc, tbs, ubx, uby), bPos);
            const __m256 d3 = chord8(sac, sas, sbc, sbs);
            _mm256_store_si256(reinterpret_cast<__m256i *>(i1), fallingIndex8(d1, inside, 5.0, 8.0 / 5.0));
            _mm256_store_si256(reinterpret_cast<__m256i *>(i2), fallingIndex8(d2, inside, kPi / 12, 30.0));
            _mm256_store_si256(reinterpret_cast<__m256i *>(i3), fallingIndex8(d3, inside, kPi / 12, 30.0));
            for (int j = 0; j < 8 && k0 + j < n; ++j)
                rho[t * n + k0 + j] = rho[(k0 + j) * n + t] = table[i1[j]] * table[i2[j]] * table[i3[j]];
        }
    }
}
#undef FP_AVX2
#endif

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
#if FP_MATCHER_WIDE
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
#endif

#if FP_MATCHER_WIDE
// The same on 256-bit vectors, eight pairs a vector, every operation as in the portable round.
FP_AVX2_TARGET void relaxAvx2(const float *rho, int n, float *lambda)
{
    static_assert(kMaxPairs <= 24);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i inside[3];
    for (int h = 0; h < 3; ++h)
        inside[h] = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8 * h), lanes);
    __m256 support[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    for (int k = 0; k < n; ++k) {
        const __m256 lk = _mm256_set1_ps(lambda[k]);
        const float *row = rho + size_t(k) * size_t(n);
        for (int h = 0; h < 3; ++h)
            support[h] = _mm256_add_ps(support[h], _mm256_mul_ps(_mm256_maskload_ps(row + 8 * h, inside[h]), lk));
    }
    const __m256 others = _mm256_set1_ps(float(n - 1));
    const __m256d own = _mm256_set1_pd(kKeepOwn), shared = _mm256_set1_pd(1 - kKeepOwn);
    alignas(32) float now[24] = {}, out[24];
    std::copy(lambda, lambda + n, now);
    for (int h = 0; h < 3; ++h) {
        const __m256 q = n > 1 ? _mm256_div_ps(support[h], others) : _mm256_setzero_ps();
        const __m256 l = _mm256_load_ps(now + 8 * h);
        for (int half = 0; half < 2; ++half) {
            const __m128 qh = half ? _mm256_extractf128_ps(q, 1) : _mm256_castps256_ps128(q);
            const __m128 lh = half ? _mm256_extractf128_ps(l, 1) : _mm256_castps256_ps128(l);
            _mm_store_ps(out + 8 * h + 4 * half, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(own, _mm256_cvtps_pd(lh)),
                                                                               _mm256_mul_pd(shared, _mm256_cvtps_pd(qh)))));
        }
    }
    std::copy(out, out + n, lambda);
}
#endif

} // namespace

void compatibilities(const ChosenColumns &p, int n, float *rho)
{
#if FP_MATCHER_WIDE
    if (wideInstructions().avx512)
        return compatibilitiesWide(p, n, rho);
    if (wideInstructions().avx2)
        return compatibilitiesAvx2(p, n, rho);
#endif
    compatibilitiesPortable(p, n, rho);
}

void relaxRound(const float *rho, int n, float *lambda)
{
#if FP_MATCHER_WIDE
    if (wideInstructions().avx512)
        return relaxWide(rho, n, lambda);
    if (wideInstructions().avx2)
        return relaxAvx2(rho, n, lambda);
#endif
    relaxPortable(rho, n, lambda);
}

} // namespace fpsdk::matching

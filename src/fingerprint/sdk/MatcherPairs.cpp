#include "fingerprint/sdk/MatcherStages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#if FP_MATCHER_WIDE
#include <immintrin.h>
#endif

namespace fpsdk::matching {

namespace {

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

// Turned by more than 70 degrees: not the same minutia. The pairs that align two impressions
// of one finger in the sample sets turn by under 50 degrees in 99 comparisons of 100.
const float kMinPairCos = float(std::cos(kPi * 7 / 18));
bool turnedLittle(float c1, float s1, float c2, float s2) { return c1 * c2 + s1 * s2 >= kMinPairCos; }

size_t allPairsPortable(const CylinderSet &A, const CylinderSet &B, std::uint64_t *out, std::uint16_t *bins, std::uint64_t *)
{
    const auto &as = A.cylinders(), &bs = B.cylinders();
    const auto &pa = A.points(), &pb = B.points();
    size_t found = 0;
    for (size_t i = 0; i < as.size(); ++i)
        for (size_t j = 0; j < bs.size(); ++j) {
            if (!turnedLittle(pa[i].cosA, pa[i].sinA, pb[j].cosA, pb[j].sinA))
                continue;
            const float s = localSimilarity(countBits(as[i], bs[j]));
            out[found] = pairKey(s, int(i), int(j));
            bins[found] = std::uint16_t(binOf(s));
            found += s > 0;
        }
    return found;
}

#if FP_MATCHER_WIDE
// The same with 512-bit population counts, where the processor has them: first the list of the
// pairs that pass the direction test, then their bit counts and similarities eight at a time.
// Every operation on floats is the scalar one in its order and precision (the square roots are
// exact as the table's), so every key is the same.
static_assert(CylinderSet::kWords == 4 && CylinderSet::kSections * CylinderSet::kWords == 24);

// With `overlapSure` every two cylinders share enough cells (see score()): their common cells
// are not counted.
template <bool overlapSure>
FP_PAIRS_TARGET size_t allPairsWide(const CylinderSet &A, const CylinderSet &B, std::uint64_t *out, std::uint16_t *bins,
                                    std::uint64_t *scratch)
{
    const auto &as = A.cylinders(), &bs = B.cylinders();
    const auto &colA = A.columns(), &colB = B.columns();
    const size_t na = as.size(), nb = bs.size();
    // The candidates, each as one 32-bit word (i << 16 | j), in the scratch space.
    auto *list = reinterpret_cast<std::uint32_t *>(scratch);
    size_t m = 0;
    {
        const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        for (size_t i = 0; i < na; ++i) {
            const __m512 ac = _mm512_set1_ps(colA.cosA[i]), sa = _mm512_set1_ps(colA.sinA[i]);
            const __m512i row = _mm512_add_epi32(lanes, _mm512_set1_epi32(int(i << 16)));
            for (size_t j = 0; j < nb; j += 16) {
                const __mmask16 inside = nb - j >= 16 ? __mmask16(0xffff) : __mmask16((1u << (nb - j)) - 1);
                const __m512 cs = _mm512_add_ps(_mm512_mul_ps(ac, _mm512_loadu_ps(colB.cosA.data() + j)),
                                                _mm512_mul_ps(sa, _mm512_loadu_ps(colB.sinA.data() + j)));
                const __mmask16 keep = _mm512_mask_cmp_ps_mask(inside, cs, _mm512_set1_ps(kMinPairCos), _CMP_GE_OQ);
                _mm512_storeu_si512(list + m, _mm512_maskz_compress_epi32(keep, _mm512_add_epi32(row, _mm512_set1_epi32(int(j)))));
                m += size_t(__builtin_popcount(keep));
            }
        }
        for (size_t t = m; t < (m + 7) / 8 * 8; ++t)
            list[t] = 0; // the last group filled up with any pair, its lanes left out below
    }
    // The candidates' counts side by side in one 64-bit sum, fields 12 bits apart: twice the
    // common cells (at most 512), then within them set in A, set in B, set in both (at most
    // 1,536 each). A cell is set only where it is valid, so A's set cells within the common ones
    // are those within B's valid cells, and the reverse; set in only one is A + B - 2 both. Each
    // side's counts are taken from its sections' sum as binary digits (see Cylinder), every
    // population count moved into its field, at its digit's weight, by one multiply-add; eight
    // candidates' sums are then added up lane by lane together.
    const __m512i weightA = _mm512_setr_epi64(1ll << 12, 1ll << 12, 1ll << 12, 1ll << 12, 2ll << 12, 2ll << 12, 2ll << 12, 2ll << 12);
    const __m512i weightB = _mm512_setr_epi64(1ll << 24, 1ll << 24, 1ll << 24, 1ll << 24, 2ll << 24, 2ll << 24, 2ll << 24, 2ll << 24);
    const __m512i weightFours = _mm512_setr_epi64(4ll << 12, 4ll << 12, 4ll << 12, 4ll << 12, 4ll << 24, 4ll << 24, 4ll << 24, 4ll << 24);
    const __m512i weightOnes = _mm512_set1_epi64(1ll << 36), weightTwos = _mm512_set1_epi64(2ll << 36);
    const __m512i field = _mm512_set1_epi64(0xfff);
    size_t found = 0;
    for (size_t t = 0; t < m; t += 8) {
        __m512i sum[8];
        for (int u = 0; u < 8; ++u) {
            const std::uint32_t pair = list[t + size_t(u)];
            const auto &a = as[pair >> 16], &b = bs[pair & 0xffff];
            const __m512i validA = _mm512_broadcast_i64x4(_mm256_load_si256(reinterpret_cast<const __m256i *>(a.valid.data())));
            const __m512i validB = _mm512_broadcast_i64x4(_mm256_load_si256(reinterpret_cast<const __m256i *>(b.valid.data())));
            const __m512i e0 = _mm512_and_si512(_mm512_load_si512(a.bits.data()), _mm512_load_si512(b.bits.data()));
            const __m512i e1 = _mm512_and_si512(_mm512_load_si512(a.bits.data() + 8), _mm512_load_si512(b.bits.data() + 8));
            const __m512i e2 = _mm512_and_si512(_mm512_load_si512(a.bits.data() + 16), _mm512_load_si512(b.bits.data() + 16));
            __m512i v = overlapSure ? _mm512_setzero_si512() : _mm512_popcnt_epi64(_mm512_and_si512(validA, validB));
            v = _mm512_madd52lo_epu64(v, _mm512_popcnt_epi64(_mm512_and_si512(_mm512_load_si512(a.onesTwos.data()), validB)), weightA);
            v = _mm512_madd52lo_epu64(v, _mm512_popcnt_epi64(_mm512_and_si512(_mm512_load_si512(b.onesTwos.data()), validA)), weightB);
            v = _mm512_madd52lo_epu64(
                v, _mm512_popcnt_epi64(_mm512_and_si512(_mm512_load_si512(a.foursValid.data()), _mm512_load_si512(b.validFours.data()))),
                weightFours);
            v = _mm512_madd52lo_epu64(v, _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(e0, e1, e2, 0x96)), weightOnes);
            sum[u] = _mm512_madd52lo_epu64(v, _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(e0, e1, e2, 0xe8)), weightTwos);
        }
        // Eight sums of eight lanes each into one sum per lane: pairs of lanes, then of blocks.
        __m512i half[4], quarter[2];
        for (int u = 0; u < 4; ++u)
            half[u] = _mm512_add_epi64(_mm512_unpacklo_epi64(sum[2 * u], sum[2 * u + 1]), _mm512_unpackhi_epi64(sum[2 * u], sum[2 * u + 1]));
        for (int u = 0; u < 2; ++u)
            quarter[u] = _mm512_add_epi64(_mm512_shuffle_i64x2(half[2 * u], half[2 * u + 1], _MM_SHUFFLE(2, 0, 2, 0)),
                                          _mm512_shuffle_i64x2(half[2 * u], half[2 * u + 1], _MM_SHUFFLE(3, 1, 3, 1)));
        const __m512i v = _mm512_add_epi64(_mm512_shuffle_i64x2(quarter[0], quarter[1], _MM_SHUFFLE(2, 0, 2, 0)),
                                           _mm512_shuffle_i64x2(quarter[0], quarter[1], _MM_SHUFFLE(3, 1, 3, 1)));
        // Their similarities; the keys of those above 0 written out.
        const __mmask8 inside = m - t >= 8 ? __mmask8(0xff) : __mmask8((1u << (m - t)) - 1);
        const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(list + t));
        const __m256i na_ = _mm512_cvtepi64_epi32(_mm512_and_si512(_mm512_srli_epi64(v, 12), field));
        const __m256i nb_ = _mm512_cvtepi64_epi32(_mm512_and_si512(_mm512_srli_epi64(v, 24), field));
        const __m256i nx = _mm256_sub_epi32(_mm256_add_epi32(na_, nb_), _mm256_slli_epi32(_mm512_cvtepi64_epi32(_mm512_srli_epi64(v, 36)), 1));
        __mmask8 overlap = 0xff;
        if constexpr (!overlapSure) {
            const __m256i shared = _mm512_cvtepi64_epi32(_mm512_srli_epi64(_mm512_and_si512(v, field), 1));
            const __m256i smaller = _mm256_min_epi32(_mm256_i32gather_epi32(colA.validCount.data(), _mm256_srli_epi32(pairs, 16), 4),
                                                     _mm256_i32gather_epi32(colB.validCount.data(),
                                                                            _mm256_and_si256(pairs, _mm256_set1_epi32(0xffff)), 4));
            overlap = _mm512_cmp_pd_mask(_mm512_cvtepi32_pd(shared),
                                     _mm512_mul_pd(_mm512_set1_pd(kMinCommonShare), _mm512_cvtepi32_pd(smaller)), _CMP_GE_OQ);
        }
        const __mmask8 any = _mm256_cmpgt_epi32_mask(_mm256_add_epi32(na_, nb_), _mm256_setzero_si256());
        const __m256 s = _mm256_sub_ps(_mm256_set1_ps(1.0f),
                                       _mm256_div_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(nx)),
                                                     _mm256_add_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(na_)),
                                                                   _mm256_sqrt_ps(_mm256_cvtepi32_ps(nb_)))));
        const __mmask8 keep = inside & overlap & any & _mm256_cmp_ps_mask(s, _mm256_setzero_ps(), _CMP_GT_OQ);
        const __m512i high = _mm512_slli_epi64(
            _mm512_sub_epi64(_mm512_set1_epi64(0xffffffff), _mm512_cvtepu32_epi64(_mm256_castps_si256(s))), 32);
        const __m512i key = _mm512_or_si512(high, _mm512_cvtepu32_epi64(pairs));
        _mm512_storeu_si512(out + found, _mm512_maskz_compress_epi64(keep, key));
        const __m256i bin = _mm256_sub_epi32(
            _mm256_set1_epi32(kBins - 1),
            _mm256_min_epi32(_mm256_set1_epi32(kBins - 1), _mm256_cvttps_epi32(_mm256_mul_ps(s, _mm256_set1_ps(float(kBins))))));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(bins + found), _mm256_cvtepi32_epi16(_mm256_maskz_compress_epi32(keep, bin)));
        found += size_t(__builtin_popcount(keep));
    }
    return found;
}
#endif

#if FP_MATCHER_WIDE
// The same on 256-bit vectors: the pairs that pass the direction test listed eight lanes at a
// time, then each one's bit counts in bytes by nibble tables, summed up by vpsadbw. The counts
// are those of the 512-bit form above (A's set cells within B's valid ones from A's sections'
// sum as binary digits, and the reverse; the set cells of both from the sections' common bits
// added up as binary digits too), and the similarities eight at a time with the scalar
// operations, so every key is the same.
#define FP_AVX2 FP_AVX2_TARGET [[gnu::always_inline]] inline

// Where the lanes of an eight-lane mask go, packed to the front: an index list per mask.
struct PackTable {
    alignas(32) std::array<std::array<std::uint32_t, 8>, 256> lanes{};
    PackTable()
    {
        for (unsigned mask = 0; mask < 256; ++mask) {
            unsigned to = 0;
            for (unsigned lane = 0; lane < 8; ++lane)
                if (mask >> lane & 1)
                    lanes[mask][to++] = lane;
        }
    }
};
const PackTable &packTable()
{
    static const PackTable t;
    return t;
}

// Each byte's set bits times `weight`, by a table of the sixteen nibbles.
FP_AVX2 __m256i nibbleTable(char weight)
{
    const auto w = [weight](int bits) { return char(weight * bits); };
    return _mm256_setr_epi8(w(0), w(1), w(1), w(2), w(1), w(2), w(2), w(3), w(1), w(2), w(2), w(3), w(2), w(3), w(3), w(4), w(0), w(1),
                            w(1), w(2), w(1), w(2), w(2), w(3), w(1), w(2), w(2), w(3), w(2), w(3), w(3), w(4));
}
FP_AVX2 __m256i byteCounts(__m256i x, __m256i table)
{
    const __m256i low = _mm256_set1_epi8(0x0f);
    return _mm256_add_epi8(_mm256_shuffle_epi8(table, _mm256_and_si256(x, low)),
                           _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(x, 4), low)));
}
// x + y + z bit by bit: the sum, and the carry into `carry`.
FP_AVX2 __m256i add3(__m256i x, __m256i y, __m256i z, __m256i &carry)
{
    const __m256i xy = _mm256_xor_si256(x, y);
    carry = _mm256_or_si256(_mm256_and_si256(x, y), _mm256_and_si256(xy, z));
    return _mm256_xor_si256(xy, z);
}
FP_AVX2 __m256i load4(const std::uint64_t *words) { return _mm256_load_si256(reinterpret_cast<const __m256i *>(words)); }

// The counts of one pair in four 64-bit lanes, 16-bit fields side by side: set in A and set in B
// within the common cells (counted only where asked, `countA` and `countB`; where not, all of
// the side's set cells are written to `setA` or `setB` and the field is 0), set in both, common
// cells (the last only without `overlapSure`). Every byte's weighted count stays below 64 and
// every field's sum below 2,048.
template <bool overlapSure, bool countA, bool countB>
FP_AVX2 __m256i pairCounts(const CylinderSet::Cylinder &a, const CylinderSet::Cylinder &b, __m256i ones, __m256i twos, __m256i fours,
                           std::uint32_t &setA, std::uint32_t &setB)
{
    const __m256i zero = _mm256_setzero_si256();
    // Valid cells and fours from one cache line: a pair touches five lines of each cylinder.
    const __m256i validA = load4(a.validFours.data()), validB = load4(b.validFours.data());
    __m256i v = zero;
    if constexpr (countA) {
        const __m256i counted = _mm256_add_epi8(
            _mm256_add_epi8(byteCounts(_mm256_and_si256(load4(a.onesTwos.data()), validB), ones),
                            byteCounts(_mm256_and_si256(load4(a.onesTwos.data() + 4), validB), twos)),
            byteCounts(_mm256_and_si256(load4(a.validFours.data() + 4), validB), fours));
        v = _mm256_sad_epu8(counted, zero);
    } else
        setA = a.setCount;
    if constexpr (countB) {
        const __m256i counted = _mm256_add_epi8(
            _mm256_add_epi8(byteCounts(_mm256_and_si256(load4(b.onesTwos.data()), validA), ones),
                            byteCounts(_mm256_and_si256(load4(b.onesTwos.data() + 4), validA), twos)),
            byteCounts(_mm256_and_si256(load4(b.validFours.data() + 4), validA), fours));
        v = _mm256_or_si256(v, _mm256_slli_epi64(_mm256_sad_epu8(counted, zero), 16));
    } else
        setB = b.setCount;
    // The six sections' common bits added up by carry-save adders into binary digits.
    __m256i e[6];
    for (int k = 0; k < 6; ++k)
        e[k] = _mm256_and_si256(load4(a.bits.data() + 4 * k), load4(b.bits.data() + 4 * k));
    __m256i c0, c1, c2, c3;
    const __m256i s0 = add3(e[0], e[1], e[2], c0), s1 = add3(e[3], e[4], e[5], c1);
    const __m256i unitsBoth = _mm256_xor_si256(s0, s1);
    c2 = _mm256_and_si256(s0, s1);
    const __m256i twosBoth = add3(c0, c1, c2, c3);
    const __m256i setBoth = _mm256_add_epi8(_mm256_add_epi8(byteCounts(unitsBoth, ones), byteCounts(twosBoth, twos)), byteCounts(c3, fours));
    v = _mm256_or_si256(v, _mm256_slli_epi64(_mm256_sad_epu8(setBoth, zero), 32));
    if constexpr (!overlapSure)
        v = _mm256_or_si256(v, _mm256_slli_epi64(_mm256_sad_epu8(byteCounts(_mm256_and_si256(validA, validB), ones), zero), 48));
    return v;
}

// Four pairs' lanes summed: one pair's total per lane.
FP_AVX2 __m256i sumLanes(__m256i p0, __m256i p1, __m256i p2, __m256i p3)
{
    const __m256i h0 = _mm256_add_epi64(_mm256_unpacklo_epi64(p0, p1), _mm256_unpackhi_epi64(p0, p1));
    const __m256i h1 = _mm256_add_epi64(_mm256_unpacklo_epi64(p2, p3), _mm256_unpackhi_epi64(p2, p3));
    return _mm256_add_epi64(_mm256_permute2x128_si256(h0, h1, 0x20), _mm256_permute2x128_si256(h0, h1, 0x31));
}

// One 16-bit field of eight pairs' totals (two vectors of four) as eight 32-bit lanes, in order.
FP_AVX2 __m256i field8(__m256i lo, __m256i hi, int shift)
{
    const __m256i mask = _mm256_set1_epi64x(0xffff);
    const __m256i a = _mm256_and_si256(_mm256_srli_epi64(lo, shift), mask), b = _mm256_and_si256(_mm256_srli_epi64(hi, shift), mask);
    // 32-bit lanes 0, 2 of each half: a0 a1 b0 b1 | a2 a3 b2 b3, then the middle quarters swapped.
    const __m256i packed = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
}

// The keys and bins of the m candidates in `list` (i << 16 | j each, padded with zeros to whole
// groups of eight and eight more) whose similarity is above 0, written from out and bins on;
// returns how many. Where a side's set cells within the common ones need no counting
// (`countA`, `countB` false) they are all of its set cells.
template <bool overlapSure, bool countA, bool countB>
FP_AVX2_TARGET size_t similaritiesAvx2(const CylinderSet &A, const CylinderSet &B, const std::uint32_t *list, size_t m,
                                       std::uint64_t *out, std::uint16_t *bins)
{
    const auto &as = A.cylinders(), &bs = B.cylinders();
    const __m256i ones = nibbleTable(1), twos = nibbleTable(2), fours = nibbleTable(4);
    const auto &pack = packTable().lanes;
    alignas(32) std::uint32_t pairs[8], wholeA[8], wholeB[8];
    size_t found = 0;
    for (size_t t = 0; t < m; t += 8) {
        __m256i total[2];
        for (int h = 0; h < 2; ++h) {
            __m256i p[4];
            for (int u = 0; u < 4; ++u) {
                const std::uint32_t pair = list[t + size_t(4 * h + u)];
                p[u] = pairCounts<overlapSure, countA, countB>(as[pair >> 16], bs[pair & 0xffff], ones, twos, fours, wholeA[4 * h + u],
                                                               wholeB[4 * h + u]);
            }
            total[h] = sumLanes(p[0], p[1], p[2], p[3]);
        }
        const __m256i listed = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(list + t));
        _mm256_store_si256(reinterpret_cast<__m256i *>(pairs), listed);
        const __m256i setA = countA ? field8(total[0], total[1], 0) : _mm256_load_si256(reinterpret_cast<const __m256i *>(wholeA));
        const __m256i setB = countB ? field8(total[0], total[1], 16) : _mm256_load_si256(reinterpret_cast<const __m256i *>(wholeB));
        const __m256i setBoth = field8(total[0], total[1], 32);
        const __m256i nx = _mm256_sub_epi32(_mm256_add_epi32(setA, setB), _mm256_slli_epi32(setBoth, 1));
        unsigned keep = m - t >= 8 ? 0xffu : (1u << (m - t)) - 1;
        if constexpr (!overlapSure) {
            alignas(32) std::uint32_t shared[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(shared), field8(total[0], total[1], 48));
            for (unsigned u = 0; u < 8; ++u)
                if (shared[u] < kMinCommonShare * std::min(as[pairs[u] >> 16].validCount, bs[pairs[u] & 0xffff].validCount))
                    keep &= ~(1u << u);
        }
        keep &= unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_add_epi32(setA, setB), _mm256_setzero_si256()))));
        const __m256 s = _mm256_sub_ps(_mm256_set1_ps(1.0f),
                                       _mm256_div_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(nx)),
                                                     _mm256_add_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(setA)),
                                                                   _mm256_sqrt_ps(_mm256_cvtepi32_ps(setB)))));
        keep &= unsigned(_mm256_movemask_ps(_mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_GT_OQ)));
        // The kept lanes packed to the front, then written out as keys (0xffffffff - bits is
        // the complement of the similarity's bits) and bins.
        const __m256i where = _mm256_load_si256(reinterpret_cast<const __m256i *>(pack[keep].data()));
        const __m256i high = _mm256_permutevar8x32_epi32(_mm256_xor_si256(_mm256_castps_si256(s), _mm256_set1_epi32(-1)), where);
        const __m256i low = _mm256_permutevar8x32_epi32(listed, where);
        const __m256i last = _mm256_set1_epi32(kBins - 1);
        const __m256i bin = _mm256_permutevar8x32_epi32(
            _mm256_sub_epi32(last, _mm256_min_epi32(last, _mm256_cvttps_epi32(_mm256_mul_ps(s, _mm256_set1_ps(float(kBins)))))), where);
        for (int h = 0; h < 2; ++h) {
            const __m128i hh = h ? _mm256_extracti128_si256(high, 1) : _mm256_castsi256_si128(high);
            const __m128i lh = h ? _mm256_extracti128_si256(low, 1) : _mm256_castsi256_si128(low);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + found + size_t(4 * h)),
                                _mm256_or_si256(_mm256_slli_epi64(_mm256_cvtepu32_epi64(hh), 32), _mm256_cvtepu32_epi64(lh)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(bins + found),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(bin, bin), _MM_SHUFFLE(3, 1, 2, 0))));
        found += size_t(__builtin_popcount(keep));
    }
    return found;
}

// The pairs that pass the direction test are listed eight lanes at a time, in four lists by
// whether each side's cylinder is valid over its whole disc: such a cylinder covers every cell
// the other one can set, so the other's set cells within the common ones are all of them
// (Cylinder::setCount) and need no counting. Half the cylinders of a record are
// whole, so most pairs are counted on one side or none.
template <bool overlapSure>
FP_AVX2_TARGET size_t allPairsAvx2(const CylinderSet &A, const CylinderSet &B, std::uint64_t *out, std::uint16_t *bins,
                                   std::uint64_t *scratch)
{
    const auto &colA = A.columns(), &colB = B.columns();
    const size_t na = A.cylinders().size(), nb = B.cylinders().size();
    // Four lists in the scratch space (2 na nb + 64 keys: four times na nb + 32 lanes), by
    // whether A's and whether B's cylinder is whole.
    const size_t room = na * nb + 32;
    std::uint32_t *lists[2][2];
    size_t m[2][2] = {};
    for (int wa = 0; wa < 2; ++wa)
        for (int wb = 0; wb < 2; ++wb)
            lists[wa][wb] = reinterpret_cast<std::uint32_t *>(scratch) + size_t(2 * wa + wb) * room;
    {
        const auto *packFor = reinterpret_cast<const __m256i *>(packTable().lanes.data()); // by mask
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256 minCos = _mm256_set1_ps(kMinPairCos);
        const __m256i disc = _mm256_set1_epi32(CylinderSet::discCells());
        for (size_t i = 0; i < na; ++i) {
            const __m256 ac = _mm256_set1_ps(colA.cosA[i]), sa = _mm256_set1_ps(colA.sinA[i]);
            const __m256i row = _mm256_add_epi32(lanes, _mm256_set1_epi32(int(i << 16)));
            const int wa = colA.validCount[i] == CylinderSet::discCells();
            std::uint32_t *const partial = lists[wa][0], *const whole = lists[wa][1];
            size_t &mPartial = m[wa][0], &mWhole = m[wa][1];
            for (size_t j = 0; j < nb; j += 8) {
                const unsigned inside = nb - j >= 8 ? 0xffu : (1u << (nb - j)) - 1;
                const __m256 cs = _mm256_add_ps(_mm256_mul_ps(ac, _mm256_loadu_ps(colB.cosA.data() + j)),
                                                _mm256_mul_ps(sa, _mm256_loadu_ps(colB.sinA.data() + j)));
                const unsigned keep = inside & unsigned(_mm256_movemask_ps(_mm256_cmp_ps(cs, minCos, _CMP_GE_OQ)));
                const unsigned wholeB = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(
                    _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(colB.validCount.data() + j)), disc))));
                const __m256i candidates = _mm256_add_epi32(row, _mm256_set1_epi32(int(j)));
                const unsigned toWhole = keep & wholeB, toPartial = keep & ~wholeB;
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(whole + mWhole),
                                    _mm256_permutevar8x32_epi32(candidates, _mm256_load_si256(packFor + toWhole)));
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(partial + mPartial),
                                    _mm256_permutevar8x32_epi32(candidates, _mm256_load_si256(packFor + toPartial)));
                mWhole += size_t(__builtin_popcount(toWhole));
                mPartial += size_t(__builtin_popcount(toPartial));
            }
        }
        for (int wa = 0; wa < 2; ++wa)
            for (int wb = 0; wb < 2; ++wb)
                for (size_t t = m[wa][wb]; t < (m[wa][wb] + 7) / 8 * 8 + 16; ++t)
                    lists[wa][wb][t] = 0; // the last group filled up with any pair, its lanes left out
    }
    // A whole cylinder on B's side: A's set cells need no counting, and the reverse.
    size_t found = similaritiesAvx2<overlapSure, true, true>(A, B, lists[0][0], m[0][0], out, bins);
    found += similaritiesAvx2<overlapSure, false, true>(A, B, lists[0][1], m[0][1], out + found, bins + found);
    found += similaritiesAvx2<overlapSure, true, false>(A, B, lists[1][0], m[1][0], out + found, bins + found);
    found += similaritiesAvx2<overlapSure, false, false>(A, B, lists[1][1], m[1][1], out + found, bins + found);
    return found;
}
#undef FP_AVX2
#endif

int binStartsPortable(int *start, int wanted)
{
    int bins = 0;
    for (int total = 0; total < wanted;)
        total += start[bins++];
    for (int b = 0, total = 0; b <= bins; ++b) {
        const int count = start[b];
        start[b] = total;
        total += count;
    }
    return bins;
}

#if FP_MATCHER_WIDE
// The same, sixteen bins at a time: the running sums within a block by shifted additions.
[[gnu::target("avx512f")]] int binStartsWide(int *start, int wanted)
{
    const __m512i zero = _mm512_setzero_si512();
    int before = 0;
    for (int b = 0;; b += 16) {
        const __m512i count = _mm512_loadu_si512(start + b);
        __m512i sum = _mm512_add_epi32(count, _mm512_alignr_epi32(count, zero, 15));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, 14));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, 12));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, 8));
        sum = _mm512_add_epi32(sum, _mm512_set1_epi32(before)); // keys up to and including each bin
        _mm512_storeu_si512(start + b, _mm512_sub_epi32(sum, count));
        const __mmask16 reached = _mm512_cmpge_epi32_mask(sum, _mm512_set1_epi32(wanted));
        if (reached != 0) {
            const int last = __builtin_ctz(reached);
            start[b + last + 1] = start[b + last] + _mm512_mask_reduce_add_epi32(__mmask16(1u << last), count);
            return b + last + 1;
        }
        before = _mm_extract_epi32(_mm512_extracti32x4_epi32(sum, 3), 3);
    }
}
#endif

#if FP_MATCHER_WIDE
// The same, eight bins at a time: the running sums within each half by shifted additions, then
// the lower half's total carried into the upper one. `wanted` is at least 1.
FP_AVX2_TARGET int binStartsAvx2(int *start, int wanted)
{
    int before = 0;
    for (int b = 0;; b += 8) {
        const __m256i count = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(start + b));
        __m256i sum = _mm256_add_epi32(count, _mm256_slli_si256(count, 4));
        sum = _mm256_add_epi32(sum, _mm256_slli_si256(sum, 8));
        sum = _mm256_add_epi32(sum, _mm256_permute2x128_si256(_mm256_shuffle_epi32(sum, 0xff), sum, 0x08));
        sum = _mm256_add_epi32(sum, _mm256_set1_epi32(before)); // keys up to and including each bin
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(start + b), _mm256_sub_epi32(sum, count));
        const unsigned reached = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(sum, _mm256_set1_epi32(wanted - 1)))));
        if (reached != 0) {
            alignas(32) int total[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(total), sum);
            const int last = __builtin_ctz(reached);
            start[b + last + 1] = total[last];
            return b + last + 1;
        }
        before = _mm256_extract_epi32(sum, 7);
    }
}
#endif

// Takes the pair of `key` into chosen[n] when neither of its minutiae is taken yet. Whether a
// pair is free is unpredictable: every pair is written, only free ones kept (n moves on).
[[gnu::always_inline]] inline void takeIfFree(std::uint64_t key, std::uint8_t *usedA, std::uint8_t *usedB, Pair *chosen, int &n)
{
    const auto a = std::uint16_t(key >> 16), b = std::uint16_t(key);
    const std::uint8_t free = !(usedA[a] | usedB[b]);
    usedA[a] |= free;
    usedB[b] |= free;
    chosen[n] = {keySimilarity(key), short(a), short(b)};
    n += free;
}

int choosePortable(const std::uint64_t *keys, const std::uint16_t *keyBins, size_t found, int bins, const int *start,
                   size_t shortlist, int wanted, int na, int nb, Pair *chosen, std::uint64_t *scratch)
{
    // The keys placed bin by bin, then sorted by insertion: each moves within its bin only.
    std::array<int, kBins + 1> fill;
    std::copy(start, start + bins, fill.begin());
    std::uint64_t *sorted = scratch;
    for (size_t k = 0; k < found; ++k)
        if (keyBins[k] < bins)
            sorted[size_t(fill[keyBins[k]]++)] = keys[k];
    const size_t count = size_t(start[bins]);
    for (size_t k = 1; k < count; ++k) {
        const std::uint64_t v = sorted[k];
        size_t to = k;
        for (; to != 0 && sorted[to - 1] > v; --to)
            sorted[to] = sorted[to - 1];
        sorted[to] = v;
    }
    thread_local std::vector<std::uint8_t> usedA, usedB;
    usedA.assign(size_t(na), 0);
    usedB.assign(size_t(nb), 0);
    int n = 0;
    for (size_t k = 0; k < shortlist; ++k) {
        takeIfFree(sorted[k], usedA.data(), usedB.data(), chosen, n);
        if (n == wanted)
            break;
    }
    return n;
}

#if FP_MATCHER_WIDE
// The same without sorting: the first key among those left is always the next one taken, and
// taking it rules out every key that shares one of its minutiae. So the shortlist is picked out
// (the last bin it reaches sorted to cut it), and then, eight keys at a time, the smallest key
// is found while the keys ruled out by the one before are dropped.
[[gnu::target("avx512f,avx512vl,avx512bw")]] int chooseWide(const std::uint64_t *keys, const std::uint16_t *keyBins, size_t found,
                                                           int bins, const int *, size_t shortlist, int wanted, int, int,
                                                           Pair *chosen, std::uint64_t *scratch)
{
    std::uint64_t *left = scratch, *lastBin = scratch + found + 16;
    size_t nLeft = 0, nLast = 0;
    const __m128i before = _mm_set1_epi16(short(bins - 1));
    for (size_t k = 0; k < found; k += 8) {
        const __mmask8 inside = found - k >= 8 ? __mmask8(0xff) : __mmask8((1u << (found - k)) - 1);
        const __m128i b = _mm_maskz_loadu_epi16(inside, keyBins + k);
        const __m512i v = _mm512_maskz_loadu_epi64(inside, keys + k);
        const __mmask8 early = _mm_mask_cmplt_epu16_mask(inside, b, before), last = _mm_mask_cmpeq_epi16_mask(inside, b, before);
        _mm512_storeu_si512(left + nLeft, _mm512_maskz_compress_epi64(early, v));
        _mm512_storeu_si512(lastBin + nLast, _mm512_maskz_compress_epi64(last, v));
        nLeft += size_t(__builtin_popcount(early));
        nLast += size_t(__builtin_popcount(last));
    }
    std::sort(lastBin, lastBin + nLast);
    std::copy(lastBin, lastBin + (shortlist - nLeft), left + nLeft);
    nLeft = shortlist;
    const __m512i none = _mm512_set1_epi64(-1);
    __m512i smallest = none;
    for (size_t k = 0; k < nLeft; k += 8) {
        const __mmask8 inside = nLeft - k >= 8 ? __mmask8(0xff) : __mmask8((1u << (nLeft - k)) - 1);
        smallest = _mm512_min_epu64(smallest, _mm512_mask_loadu_epi64(none, inside, left + k));
    }
    const __m512i fieldA = _mm512_set1_epi64(0xffff0000), fieldB = _mm512_set1_epi64(0xffff);
    int n = 0;
    while (n < wanted && nLeft != 0) {
        const std::uint64_t key = _mm512_reduce_min_epu64(smallest);
        chosen[n++] = {keySimilarity(key), short(key >> 16 & 0xffff), short(key & 0xffff)};
        const __m512i pair = _mm512_set1_epi64(std::int64_t(key));
        size_t kept = 0;
        smallest = none;
        for (size_t k = 0; k < nLeft; k += 8) {
            const __mmask8 inside = nLeft - k >= 8 ? __mmask8(0xff) : __mmask8((1u << (nLeft - k)) - 1);
            const __m512i v = _mm512_loadu_si512(left + k);
            const __m512i other = _mm512_xor_si512(v, pair);
            const __mmask8 keep = _mm512_mask_test_epi64_mask(_mm512_mask_test_epi64_mask(inside, other, fieldA), other, fieldB);
            _mm512_storeu_si512(left + kept, _mm512_maskz_compress_epi64(keep, v));
            smallest = _mm512_mask_min_epu64(smallest, keep, smallest, v);
            kept += size_t(__builtin_popcount(keep));
        }
        nLeft = kept;
    }
    return n;
}
#endif

#if FP_MATCHER_WIDE
// The same on 256-bit vectors: the keys of the bins looked at are picked out four at a time and
// placed bin by bin as there, but each bin is sorted only when the choice reaches it, and most
// choices are complete before the last bins. The keys are taken in the same order, so the
// choice is the same.
FP_AVX2_TARGET int chooseAvx2(const std::uint64_t *keys, const std::uint16_t *keyBins, size_t found, int bins, const int *start,
                              size_t shortlist, int wanted, int na, int nb, Pair *chosen, std::uint64_t *scratch)
{
    // Where the 64-bit lanes of a four-lane mask go, packed to the front, as pairs of 32-bit lanes.
    static const std::array<std::array<std::int32_t, 8>, 16> pack = [] {
        std::array<std::array<std::int32_t, 8>, 16> t{};
        for (unsigned mask = 0; mask < 16; ++mask) {
            unsigned to = 0;
            for (unsigned lane = 0; lane < 4; ++lane)
                if (mask >> lane & 1) {
                    t[mask][2 * to] = std::int32_t(2 * lane);
                    t[mask][2 * to + 1] = std::int32_t(2 * lane + 1);
                    ++to;
                }
        }
        return t;
    }();
    std::uint64_t *picked = scratch + found + 16, *sorted = scratch;
    size_t nPicked = 0;
    const __m128i limit = _mm_set1_epi32(bins);
    for (size_t k = 0; k < found; k += 4) {
        const unsigned inside = found - k >= 4 ? 0xfu : (1u << (found - k)) - 1;
        std::uint64_t four;
        std::memcpy(&four, keyBins + k, sizeof four); // past found: the key array's padding
        const __m128i b = _mm_cvtepu16_epi32(_mm_cvtsi64_si128(std::int64_t(four)));
        const unsigned keep = inside & unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(b, limit))));
        const __m256i where = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pack[keep].data()));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(picked + nPicked),
                            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(keys + k)), where));
        nPicked += size_t(__builtin_popcount(keep));
    }
    std::array<int, kBins + 1> fill;
    std::copy(start, start + bins, fill.begin());
    for (size_t k = 0; k < nPicked; ++k) {
        const std::uint64_t key = picked[k];
        const int b = binOf(keySimilarity(key));
        sorted[size_t(fill[size_t(b)]++)] = key;
    }
    thread_local std::vector<std::uint8_t> usedA, usedB;
    usedA.assign(size_t(na), 0);
    usedB.assign(size_t(nb), 0);
    int n = 0;
    // Many bins are empty: the next bin to sort is the one of the first key not yet sorted.
    size_t sortedTo = 0;
    for (size_t k = 0; k < shortlist; ++k) {
        if (k == sortedTo) {
            sortedTo = size_t(start[binOf(keySimilarity(sorted[k])) + 1]);
            for (size_t s = k + 1; s < sortedTo; ++s) {
                const std::uint64_t v = sorted[s];
                size_t to = s;
                for (; to != k && sorted[to - 1] > v; --to)
                    sorted[to] = sorted[to - 1];
                sorted[to] = v;
            }
        }
        takeIfFree(sorted[k], usedA.data(), usedB.data(), chosen, n);
        if (n == wanted)
            break;
    }
    return n;
}
#endif

} // namespace

std::size_t pairSimilarities(const CylinderSet &A, const CylinderSet &B, bool overlapSure, std::uint64_t *keys, std::uint16_t *bins,
                             std::uint64_t *scratch)
{
#if FP_MATCHER_WIDE
    if (wideInstructions().pairs)
        return overlapSure ? allPairsWide<true>(A, B, keys, bins, scratch) : allPairsWide<false>(A, B, keys, bins, scratch);
    if (wideInstructions().avx2)
        return overlapSure ? allPairsAvx2<true>(A, B, keys, bins, scratch) : allPairsAvx2<false>(A, B, keys, bins, scratch);
#endif
    return allPairsPortable(A, B, keys, bins, scratch);
}

int binStarts(int *start, int wanted)
{
#if FP_MATCHER_WIDE
    if (wideInstructions().avx512)
        return binStartsWide(start, wanted);
    if (wideInstructions().avx2)
        return binStartsAvx2(start, wanted);
#endif
    return binStartsPortable(start, wanted);
}

int choosePairs(const std::uint64_t *keys, const std::uint16_t *keyBins, std::size_t found, int bins, const int *start,
                std::size_t shortlist, int wanted, int na, int nb, Pair *chosen, std::uint64_t *scratch)
{
#if FP_MATCHER_WIDE
    if (wideInstructions().pairs)
        return chooseWide(keys, keyBins, found, bins, start, shortlist, wanted, na, nb, chosen, scratch);
    if (wideInstructions().avx2)
        return chooseAvx2(keys, keyBins, found, bins, start, shortlist, wanted, na, nb, chosen, scratch);
#endif
    return choosePortable(keys, keyBins, found, bins, start, shortlist, wanted, na, nb, chosen, scratch);
}

} // namespace fpsdk::matching

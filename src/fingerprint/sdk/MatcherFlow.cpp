#include "fingerprint/sdk/MatcherStages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#if FP_MATCHER_WIDE
#include <immintrin.h>
#endif

namespace fpsdk::matching {

namespace {

// Fewer known samples than this in common say little: such a pair keeps kUnknownWeight.
constexpr int kMinKnown = 8;
// About what a pair of one finger and one of a chance pair average between them.
constexpr float kUnknownWeight = 0.8f;
constexpr int kUnit = 127; // the table's 1
// An ending paired with a fork keeps this share. Only a share: pressure and moisture turn one
// into the other (a wet print joins an ending to its neighbour, a dry one breaks a fork), and
// the directions agree either way; but among chance pairs the kinds differ half the time.
constexpr float kOtherKindWeight = 0.9f;

// cos(2 x orientation difference) in units of kUnit, by the difference in levels (mod
// kFlowLevels); the unused 16th entry is 0. And the same by both levels (the low four bits of
// each, 15 for an unknown sample, whose row and column are 0), for the portable form.
struct AgreementTable {
    alignas(16) std::array<std::int8_t, 16> v{};
    std::array<std::int8_t, 16 * 16> byLevels{};
    AgreementTable()
    {
        for (int d = 0; d < kFlowLevels; ++d)
            v[size_t(d)] = std::int8_t(std::lround(kUnit * std::cos(2.0 * kPi * d / kFlowLevels)));
        for (int a = 0; a < kFlowLevels; ++a)
            for (int b = 0; b < kFlowLevels; ++b)
                byLevels[size_t(a * 16 + b)] = v[size_t((a - b + kFlowLevels) % kFlowLevels)];
    }
};
static_assert((kFlowUnknown & 15) == 15 && kFlowLevels < 16);
const AgreementTable &table()
{
    static const AgreementTable t;
    return t;
}

struct FlowSum {
    int sum = 0;
    int known = 0;
};

FlowSum flowSumPortable(const CylinderSet &A, int i, const CylinderSet &B, int j)
{
    const auto &t = table().byLevels;
    const std::uint8_t *a = A.flow(i), *b = B.flow(j);
    FlowSum s;
    // Unknown samples look up 0: no branch on whether a sample is known (unpredictable).
    for (int k = 0; k < kFlowSamples; ++k)
        s.sum += t[size_t((a[k] & 15) << 4 | (b[k] & 15))];
    s.known = std::popcount(A.flowKnown(i) & B.flowKnown(j));
    return s;
}

// The weight of a pair from its samples' sum: 1 where the flows agree fully, falling to 0
// where they agree no better than half way (mean cos 0.5, 30 degrees apart on average).
float weight(FlowSum s)
{
    if (s.known < kMinKnown)
        return kUnknownWeight;
    const float mean = float(s.sum) / float(kUnit * s.known);
    return std::clamp(2.0f * mean - 1.0f, 0.0f, 1.0f);
}

// What the kinds of two paired minutiae (CylinderSet::types) leave of their pair: all when
// either kind is unknown (MinutiaType::Other) or both are the same.
float kindWeight(std::uint8_t a, std::uint8_t b)
{
    constexpr auto other = std::uint8_t(MinutiaType::Other);
    return a != b && a != other && b != other ? kOtherKindWeight : 1.0f;
}

// Writes the pair of `key` with its similarity weighed at position `kept` unless none is left;
// returns where the next pair goes.
inline std::size_t keepWeighed(std::uint64_t *keys, std::uint16_t *bins, std::size_t kept, std::uint64_t key, float w)
{
    const float s = keySimilarity(key) * w;
    if (!(s > 0))
        return kept;
    keys[kept] = pairKey(s, int(key >> 16 & 0xffff), int(key & 0xffff));
    bins[kept] = std::uint16_t(binOf(s));
    return kept + 1;
}

std::size_t weighPortable(const CylinderSet &A, const CylinderSet &B, std::uint64_t *keys, std::uint16_t *bins, std::size_t found)
{
    const std::uint8_t *kindsA = A.types().data(), *kindsB = B.types().data();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < found; ++k) {
        const int i = int(keys[k] >> 16 & 0xffff), j = int(keys[k] & 0xffff);
        kept = keepWeighed(keys, bins, kept, keys[k], weight(flowSumPortable(A, i, B, j)) * kindWeight(kindsA[i], kindsB[j]));
    }
    return kept;
}

#if FP_MATCHER_WIDE
static_assert(CylinderSet::kFlowStride == 64 && kFlowSamples <= 64);
FP_AVX2_TARGET [[gnu::always_inline]] inline FlowSum flowSumAvx2(const std::uint8_t *a, const std::uint8_t *b, __m256i lookup)
{
    const __m256i unknown = _mm256_set1_epi8(char(kFlowUnknown));
    const __m256i levels = _mm256_set1_epi8(kFlowLevels);
    __m256i pairs = _mm256_setzero_si256();
    int known = 0;
    for (int h = 0; h < CylinderSet::kFlowStride; h += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + h));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + h));
        const __m256i out = _mm256_or_si256(_mm256_cmpeq_epi8(va, unknown), _mm256_cmpeq_epi8(vb, unknown));
        __m256i d = _mm256_sub_epi8(va, vb);
        d = _mm256_add_epi8(d, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_setzero_si256(), d), levels));
        const __m256i v = _mm256_andnot_si256(out, _mm256_shuffle_epi8(lookup, d));
        pairs = _mm256_add_epi16(pairs, _mm256_maddubs_epi16(_mm256_set1_epi8(1), v));
        known += std::popcount(~std::uint32_t(_mm256_movemask_epi8(out)));
    }
    const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(quads), _mm256_extracti128_si256(quads, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return {_mm_cvtsi128_si32(s), known};
}

// Eight keys at a time: their samples' sums and kinds one by one, then weight, new key and bin
// together, by the same float operations as weighPortable() in the same order.
FP_AVX2_TARGET std::size_t weighAvx2(const CylinderSet &A, const CylinderSet &B, std::uint64_t *keys, std::uint16_t *bins, std::size_t found)
{
    const __m256i lookup = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(table().v.data())));
    const std::uint8_t *kindsA = A.types().data(), *kindsB = B.types().data();
    std::size_t kept = 0, k = 0;
    alignas(32) std::array<int, 8> sums, knowns;
    alignas(32) std::array<float, 8> similarity, kind;
    alignas(32) std::array<std::uint32_t, 8> high;
    alignas(32) std::array<int, 8> bin;
    for (; k + 8 <= found; k += 8) {
        for (size_t l = 0; l < 8; ++l) {
            const std::uint64_t key = keys[k + l];
            const int i = int(key >> 16 & 0xffff), j = int(key & 0xffff);
            const FlowSum f = flowSumAvx2(A.flow(i), B.flow(j), lookup);
            sums[l] = f.sum;
            knowns[l] = f.known;
            similarity[l] = keySimilarity(key);
            kind[l] = kindWeight(kindsA[i], kindsB[j]);
        }
        const __m256i known = _mm256_load_si256(reinterpret_cast<const __m256i *>(knowns.data()));
        const __m256 mean = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i *>(sums.data()))),
                                          _mm256_cvtepi32_ps(_mm256_mullo_epi32(known, _mm256_set1_epi32(kUnit))));
        __m256 w = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), mean), _mm256_set1_ps(1.0f));
        w = _mm256_min_ps(_mm256_max_ps(w, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
        const __m256 few = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(kMinKnown), known));
        w = _mm256_blendv_ps(w, _mm256_set1_ps(kUnknownWeight), few);
        w = _mm256_mul_ps(w, _mm256_load_ps(kind.data()));
        const __m256 s = _mm256_mul_ps(_mm256_load_ps(similarity.data()), w);
        _mm256_store_si256(reinterpret_cast<__m256i *>(high.data()), _mm256_sub_epi32(_mm256_set1_epi32(-1), _mm256_castps_si256(s)));
        const __m256i last = _mm256_set1_epi32(kBins - 1);
        _mm256_store_si256(reinterpret_cast<__m256i *>(bin.data()),
                           _mm256_sub_epi32(last, _mm256_min_epi32(last, _mm256_cvttps_epi32(_mm256_mul_ps(s, _mm256_set1_ps(float(kBins)))))));
        const unsigned keep = unsigned(_mm256_movemask_ps(_mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_GT_OQ)));
        for (size_t l = 0; l < 8; ++l) {
            keys[kept] = std::uint64_t(high[l]) << 32 | (keys[k + l] & 0xffffffffu);
            bins[kept] = std::uint16_t(bin[l]);
            kept += keep >> l & 1;
        }
    }
    for (; k < found; ++k) {
        const int i = int(keys[k] >> 16 & 0xffff), j = int(keys[k] & 0xffff);
        kept = keepWeighed(keys, bins, kept, keys[k], weight(flowSumAvx2(A.flow(i), B.flow(j), lookup)) * kindWeight(kindsA[i], kindsB[j]));
    }
    return kept;
}
#endif

} // namespace

double flowAgreement(const CylinderSet &A, int i, const CylinderSet &B, int j, int &known)
{
    const FlowSum s = flowSumPortable(A, i, B, j);
    known = s.known;
    return s.known ? double(s.sum) / double(kUnit * s.known) : 0.0;
}

std::size_t weighByFlowAndKind(const CylinderSet &A, const CylinderSet &B, std::uint64_t *keys, std::uint16_t *bins, std::size_t found)
{
    if (!A.hasFlow() || !B.hasFlow())
        return found;
#if FP_MATCHER_WIDE
    if (wideInstructions().avx2)
        return weighAvx2(A, B, keys, bins, found);
#endif
    return weighPortable(A, B, keys, bins, found);
}

} // namespace fpsdk::matching

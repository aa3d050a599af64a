#pragma once

// The stages of MinutiaeMatcher::score(), one file each: the pairs' local similarities and the
// choice among them (MatcherPairs.cpp), their geometric consolidation (MatcherConsolidation.cpp)
// and the alignment check (MatcherAlignment.cpp). Each stage has a portable form and, where the
// processor has them, forms on 512-bit and on 256-bit vectors that give every value the same;
// which one runs is asked of wideInstructions() on every call, so no stage depends on the order
// in which the files' globals are set up.

#include "fingerprint/sdk/CylinderSet.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#define FP_MATCHER_WIDE 1
// Routines on 512-bit vectors. Their operations on floats are the scalar ones in order and
// precision, without fused multiply-adds.
#if defined(__clang__)
// clang contracts only within one source expression, and each intrinsic here is its own.
#define FP_WIDE_TARGET [[gnu::target("avx512f")]]
#define FP_PAIRS_TARGET [[gnu::target("avx512f,avx512vl,avx512dq,avx512bw,avx512vpopcntdq,avx512ifma")]]
#else
#define FP_WIDE_TARGET [[gnu::target("avx512f"), gnu::optimize("fp-contract=off")]]
#define FP_PAIRS_TARGET [[gnu::target("avx512f,avx512vl,avx512dq,avx512bw,avx512vpopcntdq,avx512ifma"), gnu::optimize("fp-contract=off")]]
#endif
// Routines on 256-bit vectors, for processors without the 512-bit ones. Without "fma" in the
// target no multiply-add can be fused, so their operations on floats are the scalar ones too.
#define FP_AVX2_TARGET [[gnu::target("avx2,popcnt")]]
#else
#define FP_MATCHER_WIDE 0
#endif

namespace fpsdk::matching {

constexpr double kPi = std::numbers::pi;
constexpr double kMinCommonShare = 0.6; // share of cells both cylinders must cover
constexpr int kMaxPairs = 24;           // pairs taken into the consolidation

// The processor's wide instructions, asked once.
struct WideInstructions {
    bool avx512 = false; // the 512-bit foundation
    bool pairs = false;  // and what the pairs' bit counts use besides
    bool avx2 = false;   // the 256-bit forms' (with popcnt)
};
const WideInstructions &wideInstructions();
// From now on every stage runs its portable form (or again what the processor has): for the
// tests that compare the forms. Not while comparisons run on other threads.
void usePortableForms(bool portable);

// A pair as one key: similarities are positive floats, whose bit patterns order as they do, so
// the keys order by similarity (highest first) and then by minutia indices (i << 16 | j).
inline float keySimilarity(std::uint64_t key) { return std::bit_cast<float>(std::uint32_t(0xffffffffu - std::uint32_t(key >> 32))); }

// Pairs are chosen from bins of similarity, the most similar bin first.
constexpr int kBins = 512;

// A pair's key and its bin.
inline std::uint64_t pairKey(float similarity, int i, int j)
{
    return std::uint64_t(0xffffffffu - std::bit_cast<std::uint32_t>(similarity)) << 32 | std::uint64_t(std::uint16_t(i)) << 16
        | std::uint16_t(j);
}
inline int binOf(float similarity) { return kBins - 1 - std::min(kBins - 1, int(similarity * kBins)); }

struct Pair {
    float similarity;
    short a;
    short b;
};

// The chosen pairs' minutiae, one array per coordinate and side, padded to whole blocks of 16.
struct ChosenColumns {
    std::vector<float> ax, ay, ac, as, bx, by, bc, bs;
};

// Counts the minutiae that agree once B is laid onto A by the transform that takes pair
// (ia, ib) onto each other; also counts, on each side, the minutiae in the shared area.
struct Agreement {
    int matched = 0;
    int sharedA = 0;
    int sharedB = 0;
    double chance = 0; // matches to expect from minutiae scattered at random at these densities
};

// Writes the key and the bin of every pair of a minutia of A and one of B that has some
// similarity, in no particular order (the keys order the pairs); returns how many. `keys` and `bins` hold at least A's count x B's count + 16
// entries, `scratch` twice that. With `overlapSure` every two cylinders of the sets share
// enough cells.
std::size_t pairSimilarities(const CylinderSet &A, const CylinderSet &B, bool overlapSure, std::uint64_t *keys, std::uint16_t *bins,
                             std::uint64_t *scratch);

// Weighs each of the `found` pairs' similarity by how alike the ridge flow around its two
// minutiae is (MinutiaFlow) and whether they are of one kind, drops the pairs left with none and
// returns how many remain, in the order they were. Sets without flow samples leave the pairs as
// they are.
std::size_t weighByFlowAndKind(const CylinderSet &A, const CylinderSet &B, std::uint64_t *keys, std::uint16_t *bins, std::size_t found);

// Turns the counts of keys per bin (kBins of them, then zeros to a whole number of blocks of
// 16) into where each bin begins, as far as the first `wanted` keys reach; returns how many bins
// that is.
int binStarts(int *start, int wanted);

// The greedy one-to-one choice: the pairs of the first `shortlist` keys in their order, each
// taken if neither of its minutiae is taken yet, until `wanted` are. The keys of bins below
// `bins` are the first (start[b] is where bin b begins among them). Returns how many were taken.
// `scratch` holds 2 found + 32 keys.
int choosePairs(const std::uint64_t *keys, const std::uint16_t *keyBins, std::size_t found, int bins, const int *start,
                std::size_t shortlist, int wanted, int na, int nb, Pair *chosen, std::uint64_t *scratch);

// Geometric compatibility of every two of the n chosen pairs, into rho (n x n, symmetric); the
// diagonal is left as it is.
void compatibilities(const ChosenColumns &p, int n, float *rho);

// One round of relaxation: each of the n chosen pairs keeps part of its value and takes the
// rest from the others, weighted by their compatibility.
void relaxRound(const float *rho, int n, float *lambda);

// The agreement of A and B laid onto each other by pair (ia, ib).
Agreement agreeAt(const CylinderSet &A, const CylinderSet &B, int ia, int ib);

// What the placement by pair (ia, ib) brings together, beyond the count: the one-to-one matches
// of the alignment check, the ridge spacing on both sides of them and over the area both show,
// and the ridge flow around the matched minutiae.
struct Placement {
    int matched = 0;
    double spacing = 0; // median log ratio of the matched minutiae's ridge periods (A over B)
    int spacingPairs = 0;
    double overlapSpacing = 0; // log ratio of each side's median period over the shared area
    int overlapA = 0;
    int overlapB = 0;
    double flow = 1; // mean agreement (cos 2 x difference) of the matched minutiae's flows
    int flowPairs = 0;
    double field = 1; // agreement of both sides' ridge flow over the shared cells
    int fieldCells = 0;
};
// Without `full`, only the matches and their spacing (what the score needs).
Placement placementAt(const CylinderSet &A, const CylinderSet &B, int ia, int ib, bool full);

// Mean cos(2 x difference) of the flow samples minutia i of A and minutia j of B both know, and
// how many they are.
double flowAgreement(const CylinderSet &A, int i, const CylinderSet &B, int j, int &known);

// Sorts a few distinct keys in place.
void sortFew(std::uint64_t *keys, std::size_t n);

} // namespace fpsdk::matching

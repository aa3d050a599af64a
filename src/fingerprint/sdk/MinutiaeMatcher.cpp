#include "fingerprint/sdk/MinutiaeMatcher.h"

#include "fingerprint/sdk/MatcherStages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <vector>

namespace fpsdk {

namespace {

using namespace matching;

constexpr int kIterations = 5;
constexpr int kAnchors = 5;
constexpr int kMinShared = 12;
constexpr int kMaxShared = 35;

// How much the local score counts, by the smaller side's number of minutiae; tabulated up to the
// most a record holds.
double sharePortion(int smaller) { return 1.0 / (1.0 + std::exp(-0.4 * (smaller - 20.0))); }
struct ShareTable {
    std::array<double, 256> v{};
    ShareTable()
    {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = sharePortion(int(i));
    }
};
const ShareTable &shares()
{
    static const ShareTable t;
    return t;
}

// Both views must agree: many locally similar minutiae and a large share of minutiae that fall
// into place under one alignment.
double combine(double local, double global)
{
    return std::sqrt(std::min(1.0, local * 10) * global);
}

// Ridges of one finger lie the same distance apart in every impression of it (the skin stretches
// by a few per cent, and both sides are at 500 dpi): where the most supported pairs sit on ridges
// of clearly different spacing, their agreement is chance, however many minutiae it counts. A
// print with few minutiae and closely spaced ridges otherwise finds a placement on a coarse one.
// Gives 1 when the spacings agree or are not known, falling to 0 as their ratio grows.
constexpr double kSameSpacing = 1.25;  // ratios up to this are one finger's
constexpr double kOtherSpacing = 1.45; // from this on, no longer
constexpr int kSpacingPairs = 8;
double spacingAgreement(const CylinderSet &A, const CylinderSet &B, const std::vector<Pair> &chosen,
                        const std::vector<std::uint64_t> &order, int n)
{
    std::array<double, kSpacingPairs> ratios{};
    int known = 0;
    for (int t = 0; t < n && known < kSpacingPairs; ++t) {
        const Pair &p = chosen[size_t(std::uint32_t(order[size_t(t)]))];
        const float pa = A.periods()[size_t(p.a)], pb = B.periods()[size_t(p.b)];
        if (pa > 0 && pb > 0)
            ratios[size_t(known++)] = std::log(double(pa) / double(pb));
    }
    if (known < 3)
        return 1.0;
    std::sort(ratios.begin(), ratios.begin() + known);
    const double median = known % 2 ? ratios[size_t(known / 2)] : 0.5 * (ratios[size_t(known / 2 - 1)] + ratios[size_t(known / 2)]);
    const double apart = std::fabs(median);
    return std::clamp((std::log(kOtherSpacing) - apart) / (std::log(kOtherSpacing) - std::log(kSameSpacing)), 0.0, 1.0);
}

// Below this the placement is not looked at again: no factor of it raises a score.
constexpr double kPlacementCheckedFrom = 0.05;

// The same evidence as spacingAgreement(), over every minutia the best placement brings into
// place rather than the eight most supported pairs, and so with a narrower window: on the
// sample sets 99 of 100 genuine placements keep their matched minutiae's periods within 1.16 of
// each other (the highest 1.32), where an impostor's most often lie 1.2-1.3 apart. A small,
// dense print otherwise found a placement on a finger whose ridges lie a quarter further apart,
// its most supported pairs' periods just inside the wider window.
constexpr double kPlacedSameSpacing = 0.15;  // log of the ratio up to which one finger's
constexpr double kPlacedOtherSpacing = 0.30; // from which on no longer
constexpr int kPlacedSpacingPairs = 4;
double placementAgreement(const Placement &p)
{
    if (p.spacingPairs < kPlacedSpacingPairs)
        return 1.0;
    return std::clamp((kPlacedOtherSpacing - std::fabs(p.spacing)) / (kPlacedOtherSpacing - kPlacedSameSpacing), 0.0, 1.0);
}

} // namespace

namespace matching {

namespace {

const WideInstructions &detected()
{
    static const WideInstructions wide = [] {
        WideInstructions w;
#if FP_MATCHER_WIDE
        __builtin_cpu_init();
        w.avx512 = __builtin_cpu_supports("avx512f");
        w.pairs = w.avx512 && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512ifma");
        w.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
        return w;
    }();
    return wide;
}

// What the stages use: what the processor has, or nothing wide while the portable forms are asked for.
const WideInstructions kNone;
std::atomic<const WideInstructions *> inUse{nullptr};

} // namespace

const WideInstructions &wideInstructions()
{
    const WideInstructions *forced = inUse.load(std::memory_order_relaxed);
    return forced ? *forced : detected();
}

void usePortableForms(bool portable) { inUse.store(portable ? &kNone : nullptr, std::memory_order_relaxed); }

} // namespace matching

double MinutiaeMatcher::score(const CylinderSet &A, const CylinderSet &B) { return evaluate(A, B, nullptr); }

MinutiaeMatcher::Breakdown MinutiaeMatcher::explain(const CylinderSet &A, const CylinderSet &B)
{
    Breakdown b;
    b.score = evaluate(A, B, &b);
    return b;
}

double MinutiaeMatcher::evaluate(const CylinderSet &A, const CylinderSet &B, Breakdown *why)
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
    scratch.resize(2 * keys.size() + 32);
    // A valid cell lies within the disc, so two cylinders share at least as many cells as
    // their valid ones outnumber the disc's. Cylinders are kept only with most of their disc
    // valid: usually then any two share enough cells, and that need not be counted pair by pair.
    const int fewestValid = std::min(A.minValidCount(), B.minValidCount());
    const bool overlapSure = (2 - kMinCommonShare) * fewestValid - CylinderSet::discCells() >= 1;
    // Pairs whose minutiae have alike neighbours but lie in a different ridge flow, or are of
    // different kinds, are more often chance pairs: they are made less similar before any is chosen.
    const size_t found = weighByFlowAndKind(A, B, keys.data(), keyBins.data(),
                                            pairSimilarities(A, B, overlapSure, keys.data(), keyBins.data(), scratch.data()));
    if (found == 0)
        return 0.0;

    // Greedy one-to-one choice of the most similar pairs. Only the first few in the order of
    // the keys can be chosen: the keys are counted into bins of similarity, highest first, and
    // only the bins that the shortlist reaches are looked at again.
    const int wanted = std::min({kMaxPairs, na, nb});
    const size_t shortlist = std::min(found, size_t(8 * wanted));
    std::array<int, kBins + 16> start{};
    for (size_t k = 0; k < found; ++k)
        ++start[keyBins[k]];
    // The bins as far as the shortlist reaches, and where each of them begins.
    const int bins = binStarts(start.data(), int(shortlist));
    thread_local std::vector<Pair> chosen;
    chosen.resize(size_t(wanted));
    const int n = choosePairs(keys.data(), keyBins.data(), found, bins, start.data(), shortlist, wanted, na, nb, chosen.data(), scratch.data());
    chosen.resize(size_t(n));

    // Geometric compatibility of every two chosen pairs.
    thread_local std::vector<float> rho;
    rho.resize(size_t(n) * size_t(n)); // every entry off the diagonal is written below
    for (int t = 0; t < n; ++t)
        rho[size_t(t) * size_t(n + 1)] = 0.0f;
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
    const double share = smaller < int(shares().v.size()) ? shares().v[size_t(smaller)] : sharePortion(smaller);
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
    int bestAnchor = -1;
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
        const double agreement = std::min(1.0, beyondChance * beyondChance / denom);
        if (bestAnchor < 0 || agreement > global) {
            global = agreement;
            bestAnchor = t;
            if (why) {
                why->matched = g.matched;
                why->sharedA = g.sharedA;
                why->sharedB = g.sharedB;
                why->chance = g.chance;
            }
        }
    }
    const double spacing = spacingAgreement(A, B, chosen, order, n);
    double score = combine(local, global) * spacing;
    if (why) {
        why->local = local;
        why->global = global;
        why->spacing = spacing;
        why->pairs = n;
        why->minutiaeA = A.minutiaCount();
        why->minutiaeB = B.minutiaCount();
    }
    if (bestAnchor >= 0 && (why || score > kPlacementCheckedFrom)) {
        const Pair &p = chosen[size_t(std::uint32_t(order[size_t(bestAnchor)]))];
        const Placement placed = placementAt(A, B, p.a, p.b, why != nullptr);
        const double factor = placementAgreement(placed);
        if (why) {
            why->placementFactor = factor;
            why->spacingRatio = std::exp(placed.spacing);
            why->overlapSpacingRatio = std::exp(placed.overlapSpacing);
            why->flow = placed.flow;
            why->flowPairs = placed.flowPairs;
            why->field = placed.field;
            why->fieldCells = placed.fieldCells;
        }
        score *= factor;
    }
    return score;
}

} // namespace fpsdk

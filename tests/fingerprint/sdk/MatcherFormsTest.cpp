// The matcher's stages have a portable form and, where the processor has them, forms on wider
// vectors. Whichever runs, every score must be the same bit for bit: a verification must not
// depend on the kiosk PC it runs on. On a processor without wide vectors the portable form is
// compared with itself.
#include "fp-synth/FingerprintSynthesizer.h"

#include "fingerprint/sdk/FingerprintSdk.h"
#include "fingerprint/sdk/PictureTemplate.h"
#include "fingerprint/sdk/MatcherStages.h"
#include "fingerprint/sdk/MinutiaeMatcher.h"
#include "fingerprint/sdk/SampleSets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

using namespace fpsdk;
using fpsynth::FingerprintSynthesizer;

namespace {

class MatcherForms : public ::testing::Test
{
protected:
    void TearDown() override { matching::usePortableForms(false); }

    static double portableScore(const Template &a, const Template &b)
    {
        matching::usePortableForms(true);
        const double s = MinutiaeMatcher::score(a.cylinders(), b.cylinders());
        matching::usePortableForms(false);
        return s;
    }
    static double fastScore(const Template &a, const Template &b) { return MinutiaeMatcher::score(a.cylinders(), b.cylinders()); }

    // Every ordered pair, each template with itself too. Returns how many scored above 0.
    static int expectSameScores(const std::vector<Template> &templates, const QString &what)
    {
        int scored = 0;
        for (size_t i = 0; i < templates.size(); ++i)
            for (size_t j = 0; j < templates.size(); ++j) {
                const double fast = fastScore(templates[i], templates[j]), portable = portableScore(templates[i], templates[j]);
                EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(portable))
                    << qPrintable(what) << ": templates " << i << " and " << j << ": " << fast << " and " << portable;
                scored += fast > 0;
            }
        return scored;
    }
};

// A hand-made set: a grid of minutiae, turned and moved as a whole, with the first one repeated
// at the same place (two chosen pairs may then lie zero apart).
Template handMade(int count, double turn, int dx, int dy)
{
    MinutiaeSet set;
    set.width = 400;
    set.height = 400;
    const double c = std::cos(turn), s = std::sin(turn);
    for (int k = 0; k < count; ++k) {
        const double x = 60 + 37 * (k % 7) + 5 * (k / 7 % 2), y = 60 + 41 * (k / 7) + 3 * (k % 3);
        Minutia m;
        m.x = int(std::lround(200 + (x - 200) * c - (y - 200) * s)) + dx;
        m.y = int(std::lround(200 + (x - 200) * s + (y - 200) * c)) + dy;
        m.angle = std::remainder(0.7 * k + turn, 2 * std::numbers::pi);
        m.type = k % 2 ? MinutiaType::RidgeEnding : MinutiaType::Bifurcation;
        m.period = 90;
        set.minutiae.push_back(m);
    }
    if (count > 0)
        set.minutiae.push_back(set.minutiae.front());
    return Template(set, 2);
}

std::vector<Template> recordsOf(const QString &dir)
{
    std::vector<Template> out;
    const QDir d(dir);
    for (const QString &name : d.entryList({QStringLiteral("*.iso")}, QDir::Files, QDir::Name)) {
        QFile f(d.filePath(name));
        Template t;
        if (f.open(QIODevice::ReadOnly) && t.importBytes(f.readAll()) == Status::Ok)
            out.push_back(t);
    }
    return out;
}

} // namespace

// Synthetic impressions of a few fingers (and a small cropped one) cover genuine and impostor
// comparisons of sets of many sizes, so blocks of eight and sixteen end at every place.
TEST_F(MatcherForms, GiveTheSameScoresOnSyntheticPrints)
{
    std::vector<Template> templates;
    for (std::uint64_t seed : {611u, 612u, 613u}) {
        const FloatGrid master = FingerprintSynthesizer::masterField(seed);
        for (int k = 1; k <= 3; ++k)
            templates.push_back(templateOf(FingerprintSynthesizer::impression(master, seed, k)));
    }
    GreyImage small = FingerprintSynthesizer::impression(611, 4);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            if (std::abs(x - small.width / 2) > 60 || std::abs(y - small.height / 2) > 60)
                small.at(x, y) = 255;
    templates.push_back(templateOf(small));
    EXPECT_GT(expectSameScores(templates, QStringLiteral("synthetic")), 0);
}

// Hand-made sets from one minutia up, turned and moved copies of each other among them.
TEST_F(MatcherForms, GiveTheSameScoresOnSmallAndRepeatedMinutiae)
{
    std::vector<Template> templates;
    for (int count : {1, 3, 7, 9, 17, 25, 33, 40})
        for (double turn : {0.0, 0.3})
            templates.push_back(handMade(count, turn, turn > 0 ? 12 : 0, turn > 0 ? -8 : 0));
    EXPECT_GT(expectSameScores(templates, QStringLiteral("hand-made")), 0);
}

// The third-party records of the real sample sets (read where they are, never copied).
TEST_F(MatcherForms, GiveTheSameScoresOnTheSampleSetsRecords)
{
    REQUIRE_SAMPLE_SETS(dir);
    for (const char *set : {"fvc2002-db1b", "fvc2002-db3b", "fvc2004-db2b"}) {
        std::vector<Template> records = recordsOf(QDir(dir).filePath(QLatin1String(set)));
        ASSERT_FALSE(records.empty()) << set;
        records.resize(std::min<size_t>(records.size(), 40)); // five fingers: genuine and impostor pairs
        EXPECT_GT(expectSameScores(records, QLatin1String(set)), 0);
    }
}

// Cylinders built from minutiae always share enough cells, so the count of common cells is never
// needed in a comparison; it is still counted, the same way, when that is not sure.
TEST_F(MatcherForms, FindTheSamePairsWhetherOrNotTheOverlapIsSure)
{
    std::vector<Template> templates;
    const FloatGrid master = FingerprintSynthesizer::masterField(614);
    for (int k = 1; k <= 2; ++k)
        templates.push_back(templateOf(FingerprintSynthesizer::impression(master, 614, k)));
    templates.push_back(handMade(20, 0.2, 5, 5));
    for (const Template &a : templates)
        for (const Template &b : templates) {
            const CylinderSet &A = a.cylinders(), &B = b.cylinders();
            const size_t size = A.cylinders().size() * B.cylinders().size() + 16;
            auto pairs = [&](bool portable, bool overlapSure, std::vector<std::uint64_t> &keys, std::vector<std::uint16_t> &bins) {
                keys.assign(size, 0);
                bins.assign(size, 0);
                std::vector<std::uint64_t> scratch(2 * size + 32);
                matching::usePortableForms(portable);
                const size_t found = matching::pairSimilarities(A, B, overlapSure, keys.data(), bins.data(), scratch.data());
                matching::usePortableForms(false);
                keys.resize(found);
                bins.resize(found);
                // The forms may list the pairs in different orders: each key with its bin, sorted.
                std::vector<std::pair<std::uint64_t, std::uint16_t>> byKey;
                for (size_t k = 0; k < found; ++k)
                    byKey.emplace_back(keys[k], bins[k]);
                std::sort(byKey.begin(), byKey.end());
                for (size_t k = 0; k < found; ++k)
                    std::tie(keys[k], bins[k]) = byKey[k];
            };
            std::vector<std::uint64_t> expectedKeys, keys;
            std::vector<std::uint16_t> expectedBins, bins;
            pairs(true, false, expectedKeys, expectedBins);
            ASSERT_FALSE(expectedKeys.empty());
            for (bool overlapSure : {false, true}) {
                pairs(false, overlapSure, keys, bins);
                EXPECT_EQ(keys, expectedKeys) << "overlap sure: " << overlapSure;
                EXPECT_EQ(bins, expectedBins) << "overlap sure: " << overlapSure;
            }
        }
}

// The small stages on their own, at every size a vector form splits unevenly: where the bins'
// running count reaches the shortlist (at the first bin, at block edges, at the very last
// bin), and relaxation rounds of one pair up to the most there are.
TEST_F(MatcherForms, CountBinsAndRelaxTheSame)
{
    struct Histogram {
        const char *what;
        std::vector<std::pair<int, int>> counts; // bin, keys in it
        int wanted;
    };
    const std::vector<Histogram> histograms = {
        {"first bin reaches it", {{0, 5}, {3, 2}}, 1},
        {"edge of the first block", {{7, 3}, {8, 4}, {40, 9}}, 3},
        {"start of the second block", {{7, 3}, {8, 4}, {40, 9}}, 4},
        {"spread thinly", {{2, 1}, {9, 1}, {15, 1}, {16, 1}, {17, 1}, {100, 1}, {200, 1}}, 6},
        {"last bin", {{100, 10}, {matching::kBins - 1, 3}}, 12},
        {"all keys", {{1, 100}, {50, 92}}, 192},
    };
    for (const Histogram &h : histograms) {
        std::vector<int> counts(matching::kBins + 16, 0);
        for (const auto &[bin, n] : h.counts)
            counts[size_t(bin)] = n;
        std::vector<int> portable = counts, fast = counts;
        matching::usePortableForms(true);
        const int portableBins = matching::binStarts(portable.data(), h.wanted);
        matching::usePortableForms(false);
        const int fastBins = matching::binStarts(fast.data(), h.wanted);
        ASSERT_EQ(fastBins, portableBins) << h.what;
        EXPECT_EQ(std::vector<int>(fast.begin(), fast.begin() + fastBins + 1),
                  std::vector<int>(portable.begin(), portable.begin() + portableBins + 1))
            << h.what;
    }

    for (int n = 1; n <= matching::kMaxPairs; ++n) {
        std::vector<float> rho(size_t(n) * size_t(n)), lambda(static_cast<size_t>(n));
        for (int t = 0; t < n; ++t) {
            lambda[size_t(t)] = 0.3f + 0.017f * float((t * 7) % 11);
            for (int k = 0; k < n; ++k)
                rho[size_t(t * n + k)] = t == k ? 0.0f : 0.05f + 0.9f * float((t * 13 + k * 5) % 17) / 17.0f;
        }
        std::vector<float> portable = lambda, fast = lambda;
        for (int round = 0; round < 5; ++round) {
            matching::usePortableForms(true);
            matching::relaxRound(rho.data(), n, portable.data());
            matching::usePortableForms(false);
            matching::relaxRound(rho.data(), n, fast.data());
        }
        for (int t = 0; t < n; ++t)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fast[size_t(t)]), std::bit_cast<std::uint32_t>(portable[size_t(t)]))
                << n << " pairs, pair " << t;
    }
}

#include "fp-synth/FingerprintSynthesizer.h"

#include "fingerprint/sdk/FingerprintSdk.h"
#include "fingerprint/sdk/PictureTemplate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

using namespace fpsdk;
using fpsynth::FingerprintSynthesizer;

TEST(SyntheticPrint, IsTheSameForTheSameSeedAndImpression)
{
    EXPECT_EQ(FingerprintSynthesizer::impression(7, 3).data, FingerprintSynthesizer::impression(7, 3).data);
    EXPECT_NE(FingerprintSynthesizer::impression(7, 3).data, FingerprintSynthesizer::impression(7, 4).data);
    EXPECT_NE(FingerprintSynthesizer::masterPrint(7).data, FingerprintSynthesizer::masterPrint(8).data);
}

// Impressions of one master are the same finger to the verifier; of different masters not.
TEST(SyntheticPrint, ImpressionsOfOneMasterMatchAndOfDifferentMastersDoNot)
{
    constexpr int kMasters = 4, kImpressions = 3;
    std::vector<std::pair<int, Template>> templates;
    for (int m = 0; m < kMasters; ++m) {
        const FloatGrid master = FingerprintSynthesizer::masterField(std::uint64_t(500 + m));
        for (int k = 1; k <= kImpressions; ++k)
            templates.emplace_back(m, templateOf(FingerprintSynthesizer::impression(master, std::uint64_t(500 + m), k)));
    }
    const Verifier verifier;
    for (size_t i = 0; i < templates.size(); ++i)
        for (size_t j = i + 1; j < templates.size(); ++j) {
            const bool same = templates[i].first == templates[j].first;
            EXPECT_EQ(verifier.compare(templates[i].second, templates[j].second).match, same)
                << "impressions " << i << " and " << j;
        }
}

// A print with few minutiae and closely spaced ridges (a small contact of a fine-ridged finger)
// once found a placement on fingers whose ridges lie 1.75 times further apart and scored near
// the threshold; ridges of one finger keep their spacing, so such agreement is chance. The same
// small print still matches another placement of its own finger.
TEST(SyntheticPrint, ASparseFineRidgedPrintDoesNotMatchACoarseRidgedFinger)
{
    // Without the ridge spacing's evidence this pair scored 0.40 (16 minutiae on the small print).
    constexpr std::uint64_t kSparseSeed = 2003, kCoarseSeed = 1021;
    constexpr int kCoarseImpression = 2;
    auto cropped = [](const GreyImage &in, int side) {
        GreyImage out = in;
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                if (std::abs(x - in.width / 2) > side / 2 || std::abs(y - in.height / 2) > side / 2)
                    out.at(x, y) = 255;
        return out;
    };
    const FloatGrid fine = FingerprintSynthesizer::masterField(kSparseSeed, 6.0);
    const Template sparse = templateOf(cropped(FingerprintSynthesizer::impression(fine, kSparseSeed, 1), 110));
    ASSERT_LE(sparse.minutiae().minutiae.size(), 24u);
    const Template own = templateOf(FingerprintSynthesizer::impression(fine, kSparseSeed, 2));
    const FloatGrid coarse = FingerprintSynthesizer::masterField(kCoarseSeed, 10.5);
    const Template other = templateOf(FingerprintSynthesizer::impression(coarse, kCoarseSeed, kCoarseImpression));

    const Verifier verifier;
    EXPECT_TRUE(verifier.compare(own, sparse).match);
    for (const auto &[registered, probe] : {std::pair(&other, &sparse), std::pair(&sparse, &other)})
        EXPECT_LT(verifier.compare(*registered, *probe).score, 0.25);
}

// A small print of a fine-ridged finger against a finger whose ridges lie about a quarter further
// apart: the eight most supported pairs' periods stayed inside the spacing window (a ratio of
// 1.25), and nine minutiae fell into place under the best placement. Over every minutia placed,
// the periods disagree, which one finger's never do.
TEST(SyntheticPrint, AFineRidgedPrintDoesNotMatchAFingerWithRidgesAQuarterFurtherApart)
{
    // Without the placed minutiae's spacing this pair scored 0.30.
    constexpr std::uint64_t kFineSeed = 3003, kCoarseSeed = 4018;
    auto cropped = [](const GreyImage &in, int side) {
        GreyImage out = in;
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                if (std::abs(x - in.width / 2) > side / 2 || std::abs(y - in.height / 2) > side / 2)
                    out.at(x, y) = 255;
        return out;
    };
    const FloatGrid fine = FingerprintSynthesizer::masterField(kFineSeed, 6.0);
    const Template small = templateOf(cropped(FingerprintSynthesizer::impression(fine, kFineSeed, 1), 120));
    const Template own = templateOf(FingerprintSynthesizer::impression(fine, kFineSeed, 2));
    const FloatGrid coarse = FingerprintSynthesizer::masterField(kCoarseSeed, 7.8);
    const Template other = templateOf(FingerprintSynthesizer::impression(coarse, kCoarseSeed, 2));

    const Verifier verifier;
    EXPECT_TRUE(verifier.compare(own, small).match);
    for (const auto &[registered, probe] : {std::pair(&other, &small), std::pair(&small, &other)})
        EXPECT_LT(verifier.compare(*registered, *probe).score, 0.25);
}

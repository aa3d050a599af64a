#include "fp-synth/FingerprintSynthesizer.h"

#include "fingerprint/sdk/FingerprintSdk.h"

#include <gtest/gtest.h>

using namespace fpsdk;
using fpsynth::FingerprintSynthesizer;

namespace {

Template templateOf(const GreyImage &image)
{
    Sample sample;
    Template t;
    EXPECT_EQ(RawSampleProcessor().convert(RawSample(image, 500), sample), Status::Ok);
    EXPECT_EQ(FeatureExtractor().extract(sample, FeatureExtractor::Enrollment, t), Status::Ok);
    return t;
}

} // namespace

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

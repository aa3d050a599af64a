#include "fp-synth/FingerprintSynthesizer.h"

#include "fingerprint/sdk/FingerprintSdk.h"
#include "fingerprint/sdk/MinutiaeMatcher.h"
#include "fingerprint/sdk/PictureTemplate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fpsdk;
using fpsynth::FingerprintSynthesizer;

namespace {

// Prints of two synthetic fingers, their flow samples and minutiae kinds replaced as a case asks.
// Their score is low enough to show every change of the pairs' similarities (a genuine pair's
// reaches its cap).
class RidgeFlowWeighing : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        first = templateOf(FingerprintSynthesizer::impression(612, 1)).minutiae();
        other = templateOf(FingerprintSynthesizer::impression(613, 1)).minutiae();
    }
    using Flow = std::function<std::uint8_t(int sample)>;
    static MinutiaeSet withFlow(MinutiaeSet set, const Flow &flow, MinutiaType kind = MinutiaType::RidgeEnding)
    {
        for (Minutia &m : set.minutiae) {
            m.type = kind;
            for (int k = 0; k < kFlowSamples; ++k)
                m.setFlowSample(k, flow(k));
        }
        return set;
    }
    static double score(const MinutiaeSet &a, const MinutiaeSet &b)
    {
        return MinutiaeMatcher::score(CylinderSet::build(a), CylinderSet::build(b));
    }
    static inline MinutiaeSet first, other;
};

const auto unknown = [](int) { return kFlowUnknown; };
const auto level = [](std::uint8_t value) { return [value](int) { return value; }; };

} // namespace

// The flow around two minutiae weighs their pair: alike flows leave the score as the minutiae
// alone give it, crossing ones (90 degrees apart everywhere) leave no pair, and a record without
// samples (another extractor's, or registered before they were) is matched on its minutiae alone,
// whatever the other side carries. An ending paired with a fork keeps most of its similarity
// (wet and dry skin turn one into the other), a minutia of unknown kind all of it.
TEST_F(RidgeFlowWeighing, ScalesPairsByHowAlikeTheFlowAndTheKindsAre)
{
    ASSERT_GE(first.minutiae.size(), 12u);
    ASSERT_GE(other.minutiae.size(), 12u);
    const double minutiaeAlone = score(withFlow(first, unknown), withFlow(other, unknown));
    ASSERT_GT(minutiaeAlone, 0.02);

    struct Case {
        const char *name;
        Flow a, b;
        double low, high; // bounds of the score as a share of the minutiae's alone
        MinutiaType kindA = MinutiaType::RidgeEnding, kindB = MinutiaType::RidgeEnding;
    };
    constexpr auto fork = MinutiaType::Bifurcation, unknownKind = MinutiaType::Other;
    const Case cases[] = {
        {"alike everywhere", level(3), level(3), 1.0, 1.0},
        {"crossing everywhere", level(0), level(7), 0.0, 0.0},
        {"one side without samples", unknown, level(5), 1.0, 1.0},
        {"the other side without samples", level(5), unknown, 1.0, 1.0},
        // Too few samples in common to tell, crossing or not: every pair keeps the same share of
        // its similarity.
        {"7 samples in common, alike", [](int k) { return k < 7 ? std::uint8_t(2) : kFlowUnknown; }, level(2), 0.5, 0.99},
        {"7 samples in common, crossing", [](int k) { return k < 7 ? std::uint8_t(2) : kFlowUnknown; }, level(9), 0.5, 0.99},
        // Every pair alike in flow but of different kinds: all lose the same share.
        {"endings against forks", level(3), level(3), 0.9, 0.97, MinutiaType::RidgeEnding, fork},
        {"forks against minutiae of unknown kind", level(3), level(3), 1.0, 1.0, fork, unknownKind},
        {"minutiae of unknown kind against endings", level(3), level(3), 1.0, 1.0, unknownKind, MinutiaType::RidgeEnding},
        {"endings against forks, one side without samples", unknown, level(3), 1.0, 1.0, MinutiaType::RidgeEnding, fork},
    };
    for (const Case &c : cases) {
        const double s = score(withFlow(first, c.a, c.kindA), withFlow(other, c.b, c.kindB));
        EXPECT_GE(s, c.low * minutiaeAlone) << c.name;
        EXPECT_LE(s, c.high * minutiaeAlone) << c.name;
    }
}

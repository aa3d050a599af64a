#include "fingerprint/sdk/SampleSets.h"

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Verifier.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace fpsdk;

namespace {

struct Counts {
    int genuine = 0, genuineMatches = 0, impostor = 0, impostorMatches = 0;
};

Counts runProtocol(const std::vector<std::pair<int, Template>> &templates)
{
    Counts c;
    const Verifier verifier;
    for (size_t i = 0; i < templates.size(); ++i)
        for (size_t j = i + 1; j < templates.size(); ++j) {
            const bool match = verifier.compare(templates[i].second, templates[j].second).match;
            if (templates[i].first == templates[j].first) {
                ++c.genuine;
                c.genuineMatches += match;
            } else {
                ++c.impostor;
                c.impostorMatches += match;
            }
        }
    return c;
}

} // namespace

// Each real set at the fixed operating point: a broken matcher either stops matching genuine
// pairs or starts matching impostors. Today 272, 249 and 212 of the 280 genuine pairs match
// with our templates (244, 197 and 208 with the other extractor's) and no impostor does; the
// bounds leave room for small changes of the engine, not for a broken one.
struct RealSet {
    const char *name;
    int minGenuine;         // of 280 genuine pairs, with our templates
    int minImportedGenuine; // of 280, with the other extractor's records
};

class VerifierOnRealSet : public ::testing::TestWithParam<RealSet> {};

TEST_P(VerifierOnRealSet, MatchesMostGenuinePairsAndNoImpostors)
{
    REQUIRE_SAMPLE_SETS(dir);
    const QDir set(QDir(dir).filePath(QLatin1String(GetParam().name)));
    std::vector<std::pair<int, Template>> ours, imported;
    for (int finger = 101; finger <= 110; ++finger)
        for (int impression = 1; impression <= 8; ++impression) {
            const QString base = QStringLiteral("%1_%2").arg(finger).arg(impression);
            RawSample raw;
            Sample sample;
            Template t;
            ASSERT_EQ(RawSample::fromFile(set.filePath(base + QStringLiteral(".png")), 500, raw), Status::Ok);
            ASSERT_EQ(RawSampleProcessor().convert(raw, sample), Status::Ok) << qPrintable(base);
            ASSERT_EQ(FeatureExtractor().extract(sample, FeatureExtractor::Verification, t), Status::Ok);
            ours.emplace_back(finger, t);
            QFile iso(set.filePath(base + QStringLiteral(".iso")));
            ASSERT_TRUE(iso.open(QIODevice::ReadOnly));
            Template third;
            ASSERT_EQ(third.importBytes(iso.readAll()), Status::Ok);
            imported.emplace_back(finger, third);
        }
    const Counts own = runProtocol(ours);
    ASSERT_EQ(own.genuine, 280);
    ASSERT_EQ(own.impostor, 2880);
    EXPECT_GE(own.genuineMatches, GetParam().minGenuine);
    EXPECT_LE(own.impostorMatches, 2);

    // Records of another extractor go through the same matcher.
    const Counts other = runProtocol(imported);
    EXPECT_GE(other.genuineMatches, GetParam().minImportedGenuine);
    EXPECT_LE(other.impostorMatches, 3);
}

INSTANTIATE_TEST_SUITE_P(Sets, VerifierOnRealSet,
                         ::testing::Values(RealSet{"fvc2002-db1b", 255, 200}, RealSet{"fvc2002-db3b", 225, 160},
                                           RealSet{"fvc2004-db2b", 185, 170}),
                         [](const auto &testInfo) {
                             std::string name = testInfo.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(Verifier, EmptyTemplatesNeverMatch)
{
    const Template empty;
    Template some(MinutiaeSet{100, 100, 197, 197, 0, 0, {{10, 10, 0.0, MinutiaType::RidgeEnding, 50}}}, 2);
    for (const auto &[a, b] : {std::pair{empty, some}, std::pair{some, empty}, std::pair{empty, empty}}) {
        const Verifier::Result r = Verifier().compare(a, b);
        EXPECT_FALSE(r.match);
        EXPECT_EQ(r.score, 0.0);
    }
}

// A dense print compared with itself: more agreeing minutiae than the matcher
// normalises by must still give a score of at most 1.
TEST(Verifier, ScoreOfADenseSelfMatchStaysWithinOne)
{
    MinutiaeSet dense{400, 400, 197, 197, 0, 0, {}};
    for (int i = 0; i < 100; ++i)
        dense.minutiae.push_back({20 + (i % 10) * 36 + (i / 10) % 3 * 5, 20 + (i / 10) * 36 + i % 4 * 3,
                                  double((i * 37) % 360) * 3.14159265358979 / 180.0,
                                  i % 2 ? MinutiaType::RidgeEnding : MinutiaType::Bifurcation, 60});
    const Template t(dense, 2);
    const Verifier::Result r = Verifier().compare(t, t);
    EXPECT_TRUE(r.match);
    EXPECT_GE(r.score, 0.0);
    EXPECT_LE(r.score, 1.0);
}

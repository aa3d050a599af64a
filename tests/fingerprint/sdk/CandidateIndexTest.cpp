#include "fingerprint/sdk/FingerprintSdk.h"
#include "fingerprint/sdk/CandidateIndex.h"
#include "SampleSets.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace fpsdk;

namespace {

MinutiaeSet extracted(const QString &png)
{
    RawSample raw;
    Sample sample;
    Template t;
    if (RawSample::fromFile(png, 500, raw) != Status::Ok || RawSampleProcessor().convert(raw, sample) != Status::Ok
        || FeatureExtractor().extract(sample, FeatureExtractor::Verification, t) != Status::Ok)
        return {};
    return t.minutiae();
}

} // namespace

// The search's first stage on the real sets: the 30 fingers registered with impressions 1-3, each
// of impressions 4-8 placed. fp-bench measures the true finger among the 3 best candidates (10 %
// of the fingers) for 122 of the 150 probes, and first for 97.
TEST(CandidateIndex, FindsTheTrueFingerAmongFewCandidatesOfTheRealSets)
{
    REQUIRE_SAMPLE_SETS(dir);
    CandidateIndex index;
    std::vector<std::pair<int, MinutiaeSet>> probes;
    int id = 0;
    for (const char *name : {"fvc2002-db1b", "fvc2002-db3b", "fvc2004-db2b"}) {
        const QDir set(QDir(dir).filePath(QLatin1String(name)));
        for (int finger = 101; finger <= 110; ++finger, ++id)
            for (int impression = 1; impression <= 8; ++impression) {
                const MinutiaeSet m = extracted(set.filePath(QStringLiteral("%1_%2.png").arg(finger).arg(impression)));
                ASSERT_FALSE(m.minutiae.empty()) << name << " " << finger << "_" << impression;
                if (impression <= 3)
                    index.add(id, m);
                else
                    probes.emplace_back(id, m);
            }
    }
    ASSERT_EQ(index.rows(), 90);
    int first = 0, amongThree = 0;
    for (const auto &[finger, probe] : probes) {
        const std::vector<int> found = index.candidates(probe, 3);
        ASSERT_LE(found.size(), 3u);
        first += !found.empty() && found.front() == finger;
        amongThree += std::find(found.begin(), found.end(), finger) != found.end();
    }
    EXPECT_GE(amongThree, 118);
    EXPECT_GE(first, 92);
}

// A row added under an id is found by itself; an index without rows, or a probe without
// minutiae, gives no candidates; one id is given once however many of its rows vote.
TEST(CandidateIndex, GivesEachIdOnceAndNothingForNothing)
{
    MinutiaeSet a;
    for (int k = 0; k < 30; ++k)
        a.minutiae.push_back({40 + (k * 37) % 200, 40 + (k * 53) % 240, 0.21 * k, MinutiaType::RidgeEnding, 50});
    CandidateIndex index;
    EXPECT_TRUE(index.candidates(a, 5).empty());
    index.add(7, a);
    index.add(7, a);
    MinutiaeSet b = a;
    for (auto &m : b.minutiae)
        m.angle += 1.0, m.x = 300 - m.x;
    index.add(9, b);
    const std::vector<int> found = index.candidates(a, 5);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.front(), 7);
    EXPECT_TRUE(index.candidates(MinutiaeSet{}, 5).empty());
}

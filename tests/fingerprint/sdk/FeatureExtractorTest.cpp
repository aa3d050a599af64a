#include "SampleSets.h"

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace fpsdk;

namespace {

Sample load(const QString &path)
{
    RawSample raw;
    Sample sample;
    if (RawSample::fromFile(path, 500, raw) == Status::Ok)
        RawSampleProcessor().convert(raw, sample);
    return sample;
}

} // namespace

TEST(FeatureExtractor, IsDeterministicAndFindsMinutiaeInsideTheImage)
{
    REQUIRE_SAMPLE_SETS(dir);
    for (const char *file : {"fvc2002-db1b/102_3.png", "fvc2002-db3b/105_1.png", "fvc2004-db2b/107_5.png"}) {
        const Sample sample = load(QDir(dir).filePath(QLatin1String(file)));
        ASSERT_FALSE(sample.isEmpty()) << file;
        Template first, second;
        ASSERT_EQ(FeatureExtractor().extract(sample, FeatureExtractor::Verification, first), Status::Ok) << file;
        ASSERT_EQ(FeatureExtractor().extract(sample, FeatureExtractor::Verification, second), Status::Ok) << file;
        EXPECT_EQ(first.exportBytes(), second.exportBytes()) << file;
        EXPECT_GE(first.minutiae().minutiae.size(), 12u) << file;
        for (const Minutia &m : first.minutiae().minutiae) {
            EXPECT_TRUE(m.x >= 0 && m.x < sample.image().width && m.y >= 0 && m.y < sample.image().height);
            EXPECT_TRUE(m.quality >= 1 && m.quality <= 100);
        }
        // The record we write is one we read.
        Template reread;
        EXPECT_EQ(reread.importBytes(first.exportBytes()), Status::Ok);
        EXPECT_EQ(reread.minutiae().minutiae.size(), first.minutiae().minutiae.size());
    }
}

TEST(FeatureExtractor, AnEmptySampleGivesAStatusAndAnEmptyTemplate)
{
    Template t(MinutiaeSet{100, 100, 197, 197, 0, 0, {{1, 1, 0.0, MinutiaType::RidgeEnding, 50}}}, 2);
    EXPECT_EQ(FeatureExtractor().extract(Sample(), FeatureExtractor::Verification, t), Status::NoSample);
    EXPECT_TRUE(t.isEmpty());
}

/*
 * Runs the way from a fingerprint picture to a template, partly through FeatureExtractor as a
 * whole and partly stage by stage. The first two tests hand a Sample to extract and look at the
 * status and the Template. The last two call the stages themselves: the orientation field comes
 * first, the segmentation is computed from it, and the ridge filter and its contrast measure build
 * on both. The tests on real prints need the sample sets, while the empty sample and the drawn
 * ridges need no files.
 */
#include "fingerprint/sdk/SampleSets.h"

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/GaborEnhancer.h"
#include "fingerprint/sdk/ImageFilters.h"
#include "fingerprint/sdk/MinutiaeDetector.h"
#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/RidgeFrequency.h"
#include "fingerprint/sdk/Segmentation.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace fpsdk;

namespace {

// A file that cannot be read leaves the Sample empty. Callers check isEmpty() and report the file,
// rather than passing an empty sample on.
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
        // Two separate extractor objects are used, so no state is shared between the runs, and the
        // exported bytes are compared in full.
        ASSERT_EQ(FeatureExtractor().extract(sample, FeatureExtractor::Verification, first), Status::Ok) << file;
        ASSERT_EQ(FeatureExtractor().extract(sample, FeatureExtractor::Verification, second), Status::Ok) << file;
        EXPECT_EQ(first.exportBytes(), second.exportBytes()) << file;
        EXPECT_GE(first.minutiae().minutiae.size(), 12u) << file;
        for (const Minutia &m : first.minutiae().minutiae) {
            // Coordinates are pixel indices, so the width and height themselves are already
            // outside.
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
    // Starts with one minutia in it. The template being empty afterwards shows that a failed
    // extract clears the old content instead of leaving another finger's minutiae behind.
    Template t(MinutiaeSet{100, 100, 197, 197, 0, 0, {{1, 1, 0.0, MinutiaType::RidgeEnding, 50}}}, 2);
    EXPECT_EQ(FeatureExtractor().extract(Sample(), FeatureExtractor::Verification, t), Status::NoSample);
    EXPECT_TRUE(t.isEmpty());
}

TEST(FeatureExtractor, RidgeContrastIsLowWhereInkOrABlankPatchHidesTheRidges)
{
    // Vertical ridges 10 px apart, with a square of ink and a blank square on them; the ridge
    // picture is drawn on straight through both, as the filter would continue the ridges.
    constexpr int kSide = 240, kPeriod = 10;
    GreyImage image(kSide, kSide);
    Grid<std::uint8_t> ridges(kSide, kSide);
    // Both squares are 48 x 48 px with the end excluded: ink covers x 48 to 95, the blank x 144 to
    // 191, both y 96 to 143. The points (72, 120) and (168, 120) tested below are their centres.
    auto inInk = [](int x, int y) { return x >= 48 && x < 96 && y >= 96 && y < 144; };
    auto inBlank = [](int x, int y) { return x >= 144 && x < 192 && y >= 96 && y < 144; };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Five dark columns, then five light ones: x = 63 gives 3 and is ridge, x = 67 gives 7
            // and is valley.
            const bool ridge = x % kPeriod < kPeriod / 2;
            ridges.at(x, y) = ridge;
            // The squares win over the ridges. Inside them the image has one grey value while the
            // ridge picture still alternates, so ridge and valley pixels do not differ there.
            image.at(x, y) = inInk(x, y) ? 10 : inBlank(x, y) ? 210 : ridge ? 60 : 200;
        }
    const OrientationField field = OrientationField::compute(ImageFilters::toFloat(image));
    const Segmentation area = Segmentation::compute(field, kSide, kSide);
    const FloatGrid contrast = GaborEnhancer::contrast(image, ridges, area);
    constexpr int B = OrientationField::kBlock;
    struct Case {
        const char *where;
        int x, y;
        bool low;
    } cases[] = {{"ridges", 120, 60, false}, {"ridges", 60, 200, false}, {"ink", 72, 120, true}, {"blank", 168, 120, true}};
    for (const Case &c : cases) {
        // The point has to count as fingerprint area, so that a low value is a judgement on the
        // ridges and not on background.
        ASSERT_TRUE(area.isForeground(c.x, c.y)) << c.where;
        // The contrast grid holds one value per block, so pixel positions are divided by the block
        // size.
        const float v = contrast.at(c.x / B, c.y / B);
        if (c.low)
            EXPECT_LT(v, MinutiaeDetector::kMinContrast) << c.where;
        else
            EXPECT_NEAR(v, 1.0f, 0.1f) << c.where;
    }
}

TEST(FeatureExtractor, OnlyWeakBlocksAreFilteredAgain)
{
    // A dry print: parts of it show their ridges weakly, others well.
    REQUIRE_SAMPLE_SETS(dir);
    const Sample sample = load(QDir(dir).filePath(QLatin1String("fvc2004-db2b/101_4.png")));
    ASSERT_FALSE(sample.isEmpty());
    const GreyImage &image = sample.image();
    OrientationField field = OrientationField::compute(ImageFilters::toFloat(image));
    const Segmentation area = Segmentation::compute(field, image.width, image.height);
    // Smoothing comes after the segmentation, which was computed from the unsmoothed field and
    // supplies the mask used here.
    field.smooth(area.blockMask());
    const FloatGrid normalized = ImageFilters::localNormalize(image, 7);
    const RidgeFrequency frequency = RidgeFrequency::compute(normalized, field, area);
    GaborEnhancer::Input input;
    GaborEnhancer::prepare(normalized, field, input);
    const Grid<std::uint8_t> first = GaborEnhancer::ridges(input, frequency, area);
    const FloatGrid contrast = GaborEnhancer::contrast(image, first, area);
    // refilterWeak changes its last argument in place. Starting from a copy of the first result
    // means that differences between the two come from the second pass alone.
    Grid<std::uint8_t> second = first;
    GaborEnhancer::refilterWeak(input, frequency, area, contrast, second);

    constexpr int B = OrientationField::kBlock;
    int weakBlocks = 0, changedWeak = 0, changedOther = 0;
    for (float c : contrast.data)
        weakBlocks += c > 0 && c < GaborEnhancer::kWeakContrast;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool changed = first.at(x, y) != second.at(x, y);
            if (contrast.at(x / B, y / B) < GaborEnhancer::kWeakContrast)
                changedWeak += changed;
            else
                changedOther += changed;
        }
    // Without weak blocks and real changes in them, the last check would pass even if the second
    // pass did nothing.
    EXPECT_GT(weakBlocks, 0);
    EXPECT_GT(changedWeak, 0);
    EXPECT_EQ(changedOther, 0);
}

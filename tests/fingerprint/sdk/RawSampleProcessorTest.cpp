/*
 * Checks that unusable pictures end in the expected status with nothing left in the output, and
 * that a real print converts to the right size. Two tables drive the refusals: the first stops
 * after conversion, the second goes on to extraction when conversion succeeds. File reading is
 * tested apart, on files written to a temporary folder. The last test needs the real sample sets
 * and is skipped without them.
 */
#include "fingerprint/sdk/SampleSets.h"

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fp-synth/FingerprintSynthesizer.h"
#include "fp-synth/HostilePictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace fpsdk;

namespace {

// At 500 dpi conversion has nothing to rescale, so the size limits meet the width and height given
// here.
RawSample filled(int width, int height, std::uint8_t grey)
{
    return RawSample(GreyImage(width, height, grey), 500);
}

// Noise without any ridge structure.
RawSample noise(int width, int height)
{
    GreyImage img(width, height);
    std::uint32_t state = 12345;
    for (auto &p : img.data) {
        state = state * 1664525u + 1013904223u;
        // The top byte modulo 16 gives 0 to 15, so greys stay within 120 to 135. From 12345 the
        // first state wraps to 87628868, whose top byte is 5, making the first pixel 125.
        p = std::uint8_t(120 + (state >> 24) % 16);
    }
    return RawSample(img, 500);
}

} // namespace

struct BadSample {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *fault;
    RawSample sample;
    Status expected;
};

class RawSampleProcessorRejects : public ::testing::TestWithParam<BadSample> {};

TEST_P(RawSampleProcessorRejects, WithAStatusAndAnEmptySample)
{
    Sample out(GreyImage(8, 8, 1)); // must be emptied
    EXPECT_EQ(RawSampleProcessor().convert(GetParam().sample, out), GetParam().expected);
    EXPECT_TRUE(out.isEmpty());
}

// The size limits hold after rescaling to 500 dpi: 100 pixels at 1000 dpi shrink to 50, below the
// 63 refused as too small, and 3000 at 250 dpi grow to 6000, above the 4001 refused as too large.
INSTANTIATE_TEST_SUITE_P(Images, RawSampleProcessorRejects,
                         ::testing::Values(BadSample{"Empty", RawSample(), Status::EmptySample},
                                           BadSample{"Blank", filled(300, 300, 255), Status::NoRidges},
                                           BadSample{"Black", filled(300, 300, 0), Status::NoRidges},
                                           BadSample{"FaintNoise", noise(300, 300), Status::NoRidges},
                                           BadSample{"Tiny", filled(63, 300, 128), Status::TooSmall},
                                           BadSample{"Huge", filled(4001, 64, 128), Status::TooLarge},
                                           BadSample{"TinyAfterRescaling", RawSample(GreyImage(100, 100, 128), 1000),
                                                     Status::TooSmall},
                                           BadSample{"HugeAfterRescaling", RawSample(GreyImage(3000, 100, 128), 250),
                                                     Status::TooLarge}),
                         [](const auto &testInfo) { return std::string(testInfo.param.fault); });

// Pictures without a finger, or with one in a frame far larger than a reader's, built in the
// test. Each must end in a status (or, for the framed finger, a template) without the minutiae
// search running over the whole picture; the time each takes is fp-input-bench's figure.
struct HostileCase {
    const char *name;
    // A function rather than a picture, so that each image, up to 16 million pixels, is built only
    // while its own test runs.
    std::function<GreyImage()> make;
    int dpi;
    Status expected; // of conversion and then extraction
};

class HostilePicture : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePicture, EndsInAStatusNotInASearch)
{
    using fpsynth::HostilePictures;
    const RawSample raw(GetParam().make(), GetParam().dpi);
    Sample sample;
    Template made;
    Status s = RawSampleProcessor().convert(raw, sample);
    // Extraction needs a converted sample, so a refusal by conversion is kept as the final status.
    if (s == Status::Ok)
        s = FeatureExtractor().extract(sample, FeatureExtractor::Verification, made);
    EXPECT_EQ(s, GetParam().expected);
    // Holds both ways: a refusal at either stage must leave no template, and success must leave
    // one with content.
    EXPECT_EQ(made.isEmpty(), s != Status::Ok);
}

// Resolution decides between the two 4000-pixel noise pictures: at 500 dpi the size is refused,
// while at 1000 dpi it halves to 2000 and the content is judged, as in Noise2000.
INSTANTIATE_TEST_SUITE_P(
    Pictures, HostilePicture,
    ::testing::Values(
        HostileCase{"Noise4000", [] { return fpsynth::HostilePictures::noise(4000, 4000, 1); }, 500, Status::TooLarge},
        HostileCase{"Noise2000", [] { return fpsynth::HostilePictures::noise(2000, 2000, 2); }, 500, Status::NoRidges},
        HostileCase{"Noise4000At1000Dpi", [] { return fpsynth::HostilePictures::noise(4000, 4000, 3); }, 1000, Status::NoRidges},
        HostileCase{"Rings2000", [] { return fpsynth::HostilePictures::rings(2000, 2000); }, 500, Status::NoRidges},
        HostileCase{"Photo2000", [] { return fpsynth::HostilePictures::photo(2000, 2000, 4); }, 500, Status::TooFewMinutiae},
        HostileCase{"Blank2000", [] { return fpsynth::HostilePictures::blank(2000, 2000, 200); }, 500, Status::NoRidges},
        // At a reader's size the finger area passes, and the filtering would draw ridges into it.
        HostileCase{"Noise388", [] { return fpsynth::HostilePictures::noise(388, 374, 1); }, 500, Status::NotAFinger},
        HostileCase{"Photo388", [] { return fpsynth::HostilePictures::photo(388, 374, 4); }, 500, Status::NotAFinger},
        HostileCase{"Text388", [] { return fpsynth::HostilePictures::text(388, 374, 2, 3); }, 500, Status::NotAFinger},
        HostileCase{"LargeText300", [] { return fpsynth::HostilePictures::text(300, 300, 4, 6); }, 500, Status::NotAFinger},
        HostileCase{"Stripes388", [] { return fpsynth::HostilePictures::stripes(388, 374, 9, 30); }, 500, Status::NotAFinger},
        HostileCase{"FingerFramed2000",
                    [] { return fpsynth::HostilePictures::framed(fpsynth::FingerprintSynthesizer::impression(201, 1), 2000, 2000); },
                    500, Status::Ok}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(RawSample, FilesThatAreNoImagesGiveAStatus)
{
    QTemporaryDir tmp;
    const QString text = tmp.filePath(QStringLiteral("not-an-image.png"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a picture");
    // Closing flushes the buffered text, so fromFile finds it on disk.
    f.close();
    RawSample raw;
    EXPECT_EQ(RawSample::fromFile(text, 500, raw), Status::NotAnImage);
    EXPECT_EQ(RawSample::fromFile(tmp.filePath(QStringLiteral("missing.png")), 500, raw), Status::FileUnreadable);
    EXPECT_TRUE(raw.isEmpty());

    // A real PNG declaring a size over the limit is refused before it is decoded.
    const QString huge = tmp.filePath(QStringLiteral("huge.png"));
    QImage(4100, 10, QImage::Format_Grayscale8).save(huge);
    EXPECT_EQ(RawSample::fromFile(huge, 500, raw), Status::TooLarge);
}

TEST(RawSampleProcessor, ConvertsARealPrintAndRendersItsPicture)
{
    // Must stand in the test body itself: the macro declares dir, and its skip returns from the
    // enclosing function.
    REQUIRE_SAMPLE_SETS(dir);
    RawSample raw;
    ASSERT_EQ(RawSample::fromFile(QDir(dir).filePath(QStringLiteral("fvc2002-db1b/101_1.png")), 500, raw), Status::Ok);
    Sample sample;
    ASSERT_EQ(RawSampleProcessor().convert(raw, sample), Status::Ok);
    EXPECT_EQ(sample.image().width, 388);
    sample.setPictureSetting(1);
    // Half of 388, so the width limits the scale: the print is drawn 194 by 187, and of the 251
    // rows 64 stay white, 32 above and 32 below.
    sample.setPictureWidth(194.0f);
    sample.setPictureHeight(250.5f);
    const QImage picture = sample.picture();
    EXPECT_EQ(picture.size(), QSize(194, 251));
    // Aspect kept: the print is centred with white margins above and below.
    EXPECT_EQ(picture.pixelColor(97, 0), QColor(Qt::white));
    // Column 97 and row 125 are the middle of the picture, inside the drawn print.
    EXPECT_NE(picture.pixelColor(97, 125), QColor(Qt::white));

    // A 1000 dpi picture is brought to 500 dpi.
    RawSample fine(raw.image(), 1000);
    // The sample still holds the first conversion's image, which this one must replace.
    ASSERT_EQ(RawSampleProcessor().convert(fine, sample), Status::Ok);
    EXPECT_EQ(sample.image().width, 194);
    EXPECT_EQ(sample.image().height, 187);
}

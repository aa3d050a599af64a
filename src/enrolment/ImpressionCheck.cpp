/*
 * Turns a raw reader sample into a judged impression. check() keeps the picture, converts the
 * sample, measures area and contrast, extracts the template, and only then compares the measures
 * with the minimums. Refusals go through refused(), which keeps whatever had been measured by
 * then, so a caller can still show the picture and the figures.
 */
#include "enrolment/ImpressionCheck.h"

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/SampleAnalysis.h"

#include <algorithm>
#include <cmath>

namespace enrolment {

namespace {

// One 8 x 8 block of the engine's finger area at 500 dpi, in square millimetres.
constexpr double kBlockMm2 = (8 * 25.4 / 500.0) * (8 * 25.4 / 500.0);

QImage pictureOf(const fpsdk::GreyImage &image)
{
    if (image.isEmpty())
        return {};
    QImage picture(image.width, image.height, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads each line to a multiple of 4 bytes: a picture 355
    // pixels wide has lines of 356.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.data.data() + std::size_t(y) * std::size_t(image.width), image.width, picture.scanLine(y));
    return picture;
}

// Standard deviation of the grey values inside the finger area: ridges against valleys.
double areaContrast(const fpsdk::Sample &sample)
{
    const fpsdk::GreyImage &image = sample.image();
    const fpsdk::SampleAnalysis *analysis = sample.analysis();
    double sum = 0, squares = 0;
    long count = 0;
    // Every second pixel of every second row, about a quarter of them, is enough for a spread.
    // Without an analysis the whole picture counts as finger area.
    for (int y = 0; y < image.height; y += 2) {
        for (int x = 0; x < image.width; x += 2) {
            if (analysis && !analysis->area.isForeground(x, y))
                continue;
            const double v = image.at(x, y);
            sum += v;
            squares += v * v;
            ++count;
        }
    }
    if (count == 0)
        return 0;
    const double mean = sum / double(count);
    // Mean of the squares less the square of the mean. Half the pixels at 100 and half at 140 give
    // 14800 - 14400 = 400, a contrast of 20. The max() stops a rounding error just below zero from
    // becoming NaN on an even picture.
    return std::sqrt(std::max(0.0, squares / double(count) - mean * mean));
}

Impression refused(Impression impression, const QString &reason)
{
    impression.accepted = false;
    impression.reason = reason;
    return impression;
}

} // namespace

Impression ImpressionCheck::missing()
{
    return refused({}, QStringLiteral("lifted too early: keep the finger on the reader until it is read"));
}

Impression ImpressionCheck::check(const fpsdk::RawSample &raw, int finger)
{
    Impression impression;
    impression.picture = pictureOf(raw.image());
    fpsdk::Sample sample;
    const fpsdk::Status converted = fpsdk::RawSampleProcessor().convert(raw, sample);
    // These three statuses concern the picture itself; any other failure is reported as a missing
    // finger.
    if (converted == fpsdk::Status::EmptySample || converted == fpsdk::Status::TooSmall || converted == fpsdk::Status::TooLarge)
        return refused(impression, QStringLiteral("not a fingerprint picture: %1").arg(QString::fromLatin1(fpsdk::statusText(converted))));
    if (!fpsdk::isOk(converted))
        return refused(impression, QStringLiteral("no finger found: place the finger flat on the reader"));

    const fpsdk::SampleAnalysis *analysis = sample.analysis();
    // A block is about 0.165 mm², so the minimum of 60 mm² takes 364 blocks.
    impression.areaMm2 = analysis ? analysis->area.foregroundBlocks() * kBlockMm2 : 0;
    impression.contrast = areaContrast(sample);

    fpsdk::Template extracted;
    const fpsdk::Status status = fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Enrollment, extracted);
    // Only remembered here, so that a smudged picture is reported as smudged first.
    const bool notAFinger = status == fpsdk::Status::NotAFinger;
    // When extraction fails, the minutiae stay 0 and the template empty, and the checks below
    // refuse the impression.
    if (fpsdk::isOk(status) && !extracted.isEmpty()) {
        fpsdk::MinutiaeSet set = extracted.minutiae();
        set.fingerPosition = finger;
        impression.minutiae = int(set.minutiae.size());
        long qualities = 0;
        for (const fpsdk::Minutia &m : set.minutiae)
            qualities += m.quality;
        impression.meanMinutiaQuality = impression.minutiae ? int(qualities / impression.minutiae) : 0;
        set.fingerQuality = 0;
        // The template is built anew from the changed set, so that it carries the finger position.
        impression.fingerTemplate = fpsdk::Template(std::move(set), fpsdk::FeatureExtractor::Enrollment);
    }

    // Each measure scores in full at twice its minimum, and the weakest one decides. An area of 90
    // mm² gives 0.75, 35 minutiae are capped at 1.0 and a contrast of 30 gives 0.83, so the
    // quality is 75. An accepted impression therefore has at least 50.
    const double areaScore = std::min(1.0, impression.areaMm2 / (2 * kMinAreaMm2));
    const double minutiaeScore = std::min(1.0, impression.minutiae / (2.0 * kMinMinutiae));
    const double contrastScore = std::min(1.0, impression.contrast / (2 * kMinContrast));
    impression.quality = int(std::lround(100 * std::min({areaScore, minutiaeScore, contrastScore})));

    // The causes a person can fix, most basic first.
    if (impression.contrast < kMinContrast)
        return refused(impression, QStringLiteral("smudged: clean the sensor and the finger, then place it again"));
    if (notAFinger)
        return refused(impression, QStringLiteral("not a fingerprint: the picture shows no finger's ridges; "
                                                  "place a finger flat on the clean reader"));
    if (impression.areaMm2 < kMinAreaMm2)
        return refused(impression, QStringLiteral("too small: place the whole finger flat, its middle on the reader"));
    if (impression.minutiae < kMinMinutiae)
        return refused(impression, QStringLiteral("too few ridges: press a little harder"));
    impression.accepted = true;
    return impression;
}

} // namespace enrolment

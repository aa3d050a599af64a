/*
 * Checks a raw picture's size, brings it to the working resolution and accepts it only if the
 * segmentation finds a plausible finger area. The size is tested before and after scaling, as
 * either may be out of range alone. The field and area computed for that decision travel on with
 * the sample.
 */
#include "fingerprint/sdk/RawSampleProcessor.h"

#include "fingerprint/sdk/ImageFilters.h"
#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/SampleAnalysis.h"
#include "fingerprint/sdk/Segmentation.h"

#include <cmath>

namespace fpsdk {

namespace {

// A finger area smaller than a 64 x 64 square is not worth extracting.
constexpr int kMinAreaBlocks = (64 / OrientationField::kBlock) * (64 / OrientationField::kBlock);

} // namespace

Status RawSampleProcessor::convert(const RawSample &raw, Sample &out) const
{
    // Cleared first, so that every early return leaves it empty.
    out = Sample();
    if (raw.isEmpty())
        return Status::EmptySample;
    const GreyImage &in = raw.image();
    if (in.width > RawSample::kMaxSide || in.height > RawSample::kMaxSide)
        return Status::TooLarge;
    if (in.width < RawSample::kMinSide || in.height < RawSample::kMinSide)
        return Status::TooSmall;

    // A RawSample can be built with any resolution, and this one is divided by below.
    const int dpi = raw.dpi() > 0 ? raw.dpi() : Sample::kDpi;
    // At a target of 500, 510 dpi is kept as it is and 511 is resized.
    const bool rescale = std::abs(dpi - Sample::kDpi) * 50 > Sample::kDpi; // more than 2 % off
    const double scale = rescale ? double(Sample::kDpi) / dpi : 1.0;
    const double w = in.width * scale, h = in.height * scale;
    // Checked before any work: a larger picture is refused at once instead of being searched.
    if (w > kMaxSide || h > kMaxSide)
        return Status::TooLarge;
    // A picture 100 pixels wide at 1000 dpi passes the first test but shrinks to 50 here.
    if (w < RawSample::kMinSide || h < RawSample::kMinSide)
        return Status::TooSmall;
    GreyImage image = rescale ? ImageFilters::resize(in, int(std::lround(w)), int(std::lround(h))) : in;

    auto analysis = std::make_shared<SampleAnalysis>();
    analysis->field = OrientationField::compute(ImageFilters::toFloat(image));
    analysis->area = Segmentation::compute(analysis->field, image.width, image.height);
    if (analysis->area.foregroundBlocks() < kMinAreaBlocks || analysis->area.foregroundBlocks() > Segmentation::kMaxFingerBlocks)
        return Status::NoRidges;
    out = Sample(std::move(image), std::move(analysis));
    return Status::Ok;
}

} // namespace fpsdk

#include "fingerprint/sdk/FeatureExtractor.h"

#include "fingerprint/sdk/GaborEnhancer.h"
#include "fingerprint/sdk/ImageFilters.h"
#include "fingerprint/sdk/MinutiaeDetector.h"
#include "fingerprint/sdk/MinutiaFlow.h"
#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/RidgeFrequency.h"
#include "fingerprint/sdk/RidgePattern.h"
#include "fingerprint/sdk/SampleAnalysis.h"
#include "fingerprint/sdk/Segmentation.h"
#include "fingerprint/sdk/Thinning.h"

#include <cstddef>

namespace fpsdk {

namespace {

Status run(const GreyImage &image, const SampleAnalysis *known, MinutiaeSet &out, Grid<std::uint8_t> *skeletonOut)
{
    if (image.isEmpty())
        return Status::NoSample;
    OrientationField field = known ? known->field : OrientationField::compute(ImageFilters::toFloat(image));
    const Segmentation area = known ? known->area : Segmentation::compute(field, image.width, image.height);
    if (area.foregroundBlocks() == 0 || area.foregroundBlocks() > Segmentation::kMaxFingerBlocks)
        return Status::NoRidges;
    thread_local FloatGrid normalizedStore; // kept per thread: no fresh picture-sized buffer each time
    ImageFilters::localNormalize(image, 7, normalizedStore);
    const FloatGrid &normalized = normalizedStore;
    // The filtering below draws ridges into any texture; whether the picture shows a finger's
    // ridges is judged on the picture and its orientation as they are.
    if (!RidgePattern::measure(normalized, field, area).isFinger())
        return Status::NotAFinger;
    field.smooth(area.blockMask());
    const RidgeFrequency frequency = RidgeFrequency::compute(normalized, field, area);
    // Both filterings work from one padded copy and one choice of kernel orientations.
    thread_local GaborEnhancer::Input gaborInput;
    GaborEnhancer::prepare(normalized, field, gaborInput);
    Grid<std::uint8_t> skeleton = GaborEnhancer::ridges(gaborInput, frequency, area);
    const FloatGrid contrast = GaborEnhancer::contrast(image, skeleton, area);
    // Where the picture shows the ridges weakly, filter again with longer kernels; the
    // contrast of the first filtering still decides where minutiae may be found.
    const Grid<std::uint8_t> &blocks = area.blockMask();
    bool weak = false;
    for (std::size_t i = 0; i < blocks.data.size() && !weak; ++i)
        weak = blocks.data[i] && contrast.data[i] < GaborEnhancer::kWeakContrast;
    if (weak)
        GaborEnhancer::refilterWeak(gaborInput, frequency, area, contrast, skeleton);
    Thinning::thin(skeleton);
    MinutiaeSet set;
    set.width = image.width;
    set.height = image.height;
    set.minutiae = MinutiaeDetector::detect(skeleton, field, area, frequency, contrast);
    MinutiaFlow::describe(field, area, set.minutiae);
    if (skeletonOut)
        *skeletonOut = std::move(skeleton);
    if (int(set.minutiae.size()) < FeatureExtractor::kMinMinutiae)
        return Status::TooFewMinutiae;
    out = std::move(set);
    return Status::Ok;
}

} // namespace

Status FeatureExtractor::minutiae(const GreyImage &image, MinutiaeSet &out, Grid<std::uint8_t> *skeleton)
{
    return run(image, nullptr, out, skeleton);
}

Status FeatureExtractor::minutiae(const Sample &sample, MinutiaeSet &out, Grid<std::uint8_t> *skeleton)
{
    return run(sample.image(), sample.analysis(), out, skeleton);
}

Status FeatureExtractor::extract(const Sample &sample, int templateType, Template &out) const
{
    out = Template();
    if (sample.isEmpty())
        return Status::NoSample;
    MinutiaeSet set;
    const Status s = minutiae(sample, set, nullptr);
    if (s != Status::Ok)
        return s;
    out = Template(std::move(set), templateType);
    return Status::Ok;
}

} // namespace fpsdk

/*
 * Failures are recorded with EXPECT because gtest's ASSERT macros compile only in functions that
 * return void.
 */
#include "fingerprint/sdk/PictureTemplate.h"

#include <gtest/gtest.h>

using namespace fpsdk;

Template templateOf(const GreyImage &image)
{
    Sample sample;
    Template t;
    EXPECT_EQ(RawSampleProcessor().convert(RawSample(image, 500), sample), Status::Ok);
    EXPECT_EQ(FeatureExtractor().extract(sample, FeatureExtractor::Enrollment, t), Status::Ok);
    return t;
}

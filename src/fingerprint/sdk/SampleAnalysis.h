#pragma once

#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/Segmentation.h"

namespace fpsdk {

// What the conversion already learnt about a sample (orientation and finger area), kept so
// that extraction does not compute it again.
struct SampleAnalysis {
    OrientationField field;
    Segmentation area;
};

} // namespace fpsdk

#pragma once

#include "OrientationField.h"
#include "Segmentation.h"

namespace fpsdk {

// What the conversion already learnt about a sample (orientation and finger area), kept so
// that extraction does not compute it again.
struct SampleAnalysis {
    OrientationField field;
    Segmentation area;
};

} // namespace fpsdk

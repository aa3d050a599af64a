#pragma once

#include "fingerprint/sdk/GreyImage.h"

// Times libfprint's own minutiae detection on one image; returns milliseconds, or a negative
// value when libfprint is not available or failed on the image.
double timeLibfprintDetection(const fpsdk::GreyImage &image);

#pragma once

#include "fingerprint/sdk/FingerprintSdk.h"

// The registration template of a 500-dpi picture, as registration makes it; a conversion or an
// extraction that fails is a test failure (the template is then empty).
fpsdk::Template templateOf(const fpsdk::GreyImage &image);

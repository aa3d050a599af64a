#pragma once

#include "controls/button/ColorRef.h"

// Lightens (d > 0) or darkens (d < 0) a colour. Red and green always move by
// d; blue moves by d, or by blue * d / 192 when proportional. Each channel is
// clamped to 0..255, so it never fails.
ColorRef ShadeColor(ColorRef c, qint32 d, bool proportional);

#include "controls/button/ShadeColor.h"

#include <algorithm>

ColorRef ShadeColor(ColorRef c, qint32 d, bool proportional)
{
    // Integer division and remainder truncate toward zero, as the stored
    // colour arithmetic always did; a negative input keeps that behaviour.
    qint64 blue = (static_cast<qint64>(c) / 65536) % 256;
    qint64 green = (static_cast<qint64>(c) / 256) % 256;
    qint64 red = c & 0xff;
    if (proportional)
        blue = blue + (blue * d) / 192;
    else
        blue = blue + d;
    green = green + d;
    red = red + d;
    auto clamp = [](qint64 v) { return static_cast<int>(std::clamp<qint64>(v, 0, 255)); };
    return ColorRefs::rgb(clamp(red), clamp(green), clamp(blue));
}

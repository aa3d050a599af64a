#pragma once

#include "controls/button/CaptionLayout.h"
#include "controls/button/ColorRef.h"

#include <QFont>
#include <QImage>

class RasterSurface;

// Everything the caption paint reads from the button.
struct CaptionPaintInput {
    QFont font;          // the caption font, unturned
    int orientation = 0; // 0 horizontal, 1 turned 90 degrees, other values 270
    int buttonType = 2;
    int visualState = 0;
    bool enabled = true; // EnabledFlag
    int captionStyle = 0;
    ColorRef embossShadow = 0;
    ColorRef embossMid = 0;
    ColorRef paletteText = 0;
    bool iconLoaded = false;
    int iconSize = 2;
    QImage iconPicture; // drawn scaled while enabled
    QImage disabledIcon; // picIcon, copied while disabled
};

// Paints caption lines, access-key underline and icon onto the raster.
// Never fails; everything outside the surface or its shape is clipped.
class CaptionPainter
{
public:
    // The three passes: upper one pixel up-left, lower one pixel down-right,
    // text in place; -1 skips a pass. A caption style replaces the colours.
    static void DrawCaption(RasterSurface &surface, const CaptionPaintInput &in, const CaptionLayoutState &layout,
                            ColorRef textColor, ColorRef lowerColor, ColorRef upperColor);
};

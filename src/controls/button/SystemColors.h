#pragma once

#include "controls/button/ColorRef.h"

// The desktop's system colours, read from the application palette and indexed
// like the classic window system's colour table (15 button face, 16 button
// shadow, 18 button text, 20 button highlight, 21 3D dark shadow, 22 3D light).
class SystemColors
{
public:
    enum Index {
        ButtonFace = 15,
        ButtonShadow = 16,
        ButtonText = 18,
        ButtonHighlight = 20,
        DarkShadow3D = 21,
        Light3D = 22,
    };

    // The current colour for the index; an unknown index gives black.
    static ColorRef color(int index);
    // A value below -1 names a system colour by its low byte and becomes that
    // colour's current RGB value; every other value comes back unchanged.
    static ColorRef translate(ColorRef value);
};

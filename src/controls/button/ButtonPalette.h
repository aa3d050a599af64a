#pragma once

#include "controls/button/ColorRef.h"

// The seven drawing colours of one button, derived from its colour scheme.
struct ButtonPalette {
    ColorRef Face = 0;
    ColorRef Light = 0;
    ColorRef Highlight = 0;
    ColorRef Shadow = 0;
    ColorRef DarkShadow = 0;
    ColorRef Text = 0;
    ColorRef HoverText = 0;
};

// The stored colour properties that the schemes read and, for some, rewrite.
struct ButtonColorProperties {
    ColorRef BackColor = 0;
    ColorRef ForeColor = 0;
    ColorRef MouseOver = 0;
    ColorRef EmbossEngraveMid = 0;
    ColorRef EmbossEngraveShadow = 0;
};

// Background and text colour of the surface the button sits on.
struct ContainerColors {
    ColorRef background = 0;
    ColorRef text = 0;
};

// Computes the palette for colorScheme (1 System, 2 Custom, 3 ClassicGray,
// 4 Container; anything else acts as 1). Updates the emboss colours for every
// scheme but Custom, and BackColor/ForeColor/MouseOver when updateProperties.
// Never fails.
ButtonPalette SetColors(int colorScheme, ButtonColorProperties &properties, bool updateProperties,
                        const ContainerColors &container);

#pragma once

#include "controls/button/ButtonPalette.h"
#include "controls/button/ColorRef.h"
#include "controls/button/PixelRect.h"

#include <functional>

class RasterSurface;

// Everything a face sequence looks at besides the palette.
struct FaceState {
    int width = 0;
    int height = 0;
    int buttonType = 2;
    int buttonStyle = 0;
    int visualState = 0; // 0 Normal, 1 DisabledImage, 2 Pressed, 3 Focused, 4 Hover
    bool enabled = true;
    bool hasFocus = false;
    bool showFocus = true;
    bool drawAsDisabledImage = false;
    PixelRect focusRect; // the caption's focus rectangle
};

// Paints the caption passes: text in place, lower one pixel down-right, upper
// one pixel up-left; -1 skips a pass.
using CaptionPainterFn = std::function<void(ColorRef text, ColorRef lower, ColorRef upper)>;

// The face sequences of the nine button types, drawn primitive by primitive
// in their fixed order onto a raster. Painting never fails: whatever falls
// outside the surface or its shape is clipped.
class ButtonFaces
{
public:
    ButtonFaces(RasterSurface &surface, const ButtonPalette &palette, const FaceState &state,
                CaptionPainterFn caption);

    // Fills the face colour and paints the sequence of the type and state.
    void paint();

    // The bevel: outer ring in c1 (upper-left) and c2 (lower-right), inner ring
    // in c3 and c4 unless outerOnly; o moves the upper and left sides in.
    void DrawEdges(ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4, int o, bool outerOnly);
    // The dotted focus rectangle, when focus is shown at all.
    void DrawFocusFrame();

private:
    void fill(int l, int t, int r, int b, ColorRef c);
    void frame(int l, int t, int r, int b, ColorRef c);
    void line(int x1, int y1, int x2, int y2, ColorRef c);
    void pixel(int x, int y, ColorRef c);
    void caption(ColorRef text, ColorRef lower, ColorRef upper);
    void captionUnlessImage(ColorRef text, ColorRef lower, ColorRef upper);
    void cornerPixels(ColorRef c);

    ColorRef hoverText() const;
    bool pressed() const { return m_state.visualState == 2; }
    bool styled() const { return m_style != 0; }

    void paintThin();
    void paintFramed();
    void paintStandard();
    void paintGradient();
    void paintShaded();
    void paintBevel();
    void paintRounded();

    RasterSurface &m_surface;
    const ButtonPalette &m_palette;
    const FaceState &m_state;
    CaptionPainterFn m_caption;
    int m_style = 0;
    int m_sL = 0;
    int m_sR = 0;
    int m_w = 0;
    int m_h = 0;
};

/*
 * Paints the face of a button onto a RasterSurface from a palette and a FaceState. paint() lays
 * down the Face colour and hands over to one painter chosen by button type; the painters split
 * into pressed, enabled and disabled. They draw through small helpers that convert ColorRef to
 * QRgb and, in frame() and DrawEdges(), follow the slants worked out once in the constructor.
 * Calls overlap, so their order shapes the result. The caption is drawn by a callback at a point
 * the painter chooses.
 */
#include "controls/button/ButtonFaces.h"

#include "controls/button/ButtonShape.h"
#include "controls/button/ShadeColor.h"
#include "controls/raster/RasterSurface.h"

#include <cmath>

namespace {

// Nearest integer, ties to the even one (the default rounding of the FPU).
int nearEven(double x)
{
    // nearbyint() follows the current rounding mode, so 2.5 gives 2 and 3.5 gives 4 only while
    // that mode is the default.
    return static_cast<int>(std::nearbyint(x));
}

ColorRef P(ColorRef c, int d)
{
    return ShadeColor(c, d, true);
}

constexpr ColorRef frameBlue = ColorRefs::rgb(0, 60, 115);
constexpr ColorRef cornerBlue = ColorRefs::rgb(16, 77, 123);

} // namespace

// The effective style and both slants come from the same buttonStyle. The painters treat m_style 0
// as the upright rectangle and any other value as a slanted shape.
ButtonFaces::ButtonFaces(RasterSurface &surface, const ButtonPalette &palette, const FaceState &state,
                         CaptionPainterFn caption)
    : m_surface(surface)
    , m_palette(palette)
    , m_state(state)
    , m_caption(std::move(caption))
    , m_style(ButtonShape::effectiveStyle(state.buttonStyle))
    , m_sL(ButtonShape::slantLeft(state.buttonStyle))
    , m_sR(ButtonShape::slantRight(state.buttonStyle))
    , m_w(state.width)
    , m_h(state.height)
{
}

void ButtonFaces::fill(int l, int t, int r, int b, ColorRef c)
{
    m_surface.fill(l, t, r, b, ColorRefs::toQRgb(c));
}

void ButtonFaces::frame(int l, int t, int r, int b, ColorRef c)
{
    if (m_style == 0) {
        m_surface.frame(l, t, r, b, ColorRefs::toQRgb(c));
        return;
    }
    // The top right corner moves in by m_sR and the bottom left one by m_sL. With both at 10,
    // frame(0, 0, 100, 24) joins (0, 0), (90, 0), (100, 23) and (10, 23).
    const QPoint corners[4] = {QPoint(l, t), QPoint(r - m_sR, t), QPoint(r, b - 1), QPoint(l + m_sL, b - 1)};
    m_surface.frame(corners, ColorRefs::toQRgb(c));
}

void ButtonFaces::line(int x1, int y1, int x2, int y2, ColorRef c)
{
    m_surface.line(x1, y1, x2, y2, ColorRefs::toQRgb(c));
}

void ButtonFaces::pixel(int x, int y, ColorRef c)
{
    m_surface.pixel(x, y, ColorRefs::toQRgb(c));
}

void ButtonFaces::caption(ColorRef text, ColorRef lower, ColorRef upper)
{
    // The callback may be empty; the face is then painted without a caption.
    if (m_caption)
        m_caption(text, lower, upper);
}

// Used by the disabled branches: with drawAsDisabledImage set the text is left out, while edges
// and frames are still drawn.
void ButtonFaces::captionUnlessImage(ColorRef text, ColorRef lower, ColorRef upper)
{
    if (!m_state.drawAsDisabledImage)
        caption(text, lower, upper);
}

void ButtonFaces::cornerPixels(ColorRef c)
{
    pixel(1, 1, c);
    pixel(1, m_h - 2, c);
    pixel(m_w - 2, 1, c);
    pixel(m_w - 2, m_h - 2, c);
}

ColorRef ButtonFaces::hoverText() const
{
    return m_state.visualState == 4 ? m_palette.HoverText : m_palette.Text;
}

// Draws the left and top sides in c1 and the right and bottom in c2, then a second ring one pixel
// further in with c3 and c4. o moves the left and top sides inward; the right and bottom stay at R
// and B. At 75 by 23, with o 0 and no slant, the outer path runs (0, 22), (0, 0), (74, 0), (74,
// 22), (-1, 22). With outerOnly set, c3 and c4 are not used.
void ButtonFaces::DrawEdges(ColorRef c1, ColorRef c2, ColorRef c3, ColorRef c4, int o, bool outerOnly)
{
    const int R = m_w - 1;
    const int B = m_h - 1;
    // One connected path; every segment leaves out its end point, which the
    // next segment then paints, so each corner belongs to the following side.
    QPoint at(m_sL + o, B);
    auto lineTo = [&](int x, int y, ColorRef c) { at = m_surface.line(at.x(), at.y(), x, y, ColorRefs::toQRgb(c)); };
    lineTo(o, o, c1);
    lineTo(R - m_sR, o, c1);
    lineTo(R, B, c2);
    // Ends one pixel past the corner because the end point is left out; the corner pixel, first
    // drawn in c1, thereby ends up in c2.
    lineTo(m_sL + o - 1, B, c2);
    at = QPoint(m_sL + o + 1, B);
    if (outerOnly)
        return;
    lineTo(o + 1, o + 1, c3);
    lineTo(R - 1 - m_sR, o + 1, c3);
    lineTo(R - 1, B - 1, c4);
    lineTo(m_sL + o, B - 1, c4);
}

void ButtonFaces::DrawFocusFrame()
{
    // showFocus is tested here; the enabled branches test hasFocus as well before they call, the
    // pressed ones do not.
    if (!m_state.showFocus)
        return;
    PixelRect r{4, 4, m_w - 4, m_h - 4};
    // A slanted shape or button type 4 takes the rectangle given in the state. Otherwise it lies 4
    // pixels inside, so 75 by 23 gives 4, 4, 71, 19.
    if (m_style != 0 || m_state.buttonType == 4)
        r = m_state.focusRect;
    m_surface.focusRect(r.left, r.top, r.right, r.bottom);
}

void ButtonFaces::paint()
{
    fill(0, 0, m_w, m_h, m_palette.Face);
    // A visualState outside 0 to 4 leaves a bare Face rectangle, without edges or caption.
    if (m_state.visualState < 0 || m_state.visualState > 4)
        return;
    // Types without a case of their own, 6 and 7 among them, go to paintThin(), which tells those
    // two apart.
    switch (m_state.buttonType) {
    case 1: paintFramed(); break;
    case 2: paintStandard(); break;
    case 3: paintGradient(); break;
    case 4: paintShaded(); break;
    case 5: paintBevel(); break;
    case 8: paintRounded(); break;
    default: paintThin(); break;
    }
}

void ButtonFaces::paintThin()
{
    const ButtonPalette &p = m_palette;
    const int type = m_state.buttonType;
    if (pressed()) {
        caption(p.Text, ColorRefs::none, ColorRefs::none);
        // Swapping Highlight and Shadow against the enabled case makes the face look sunken.
        DrawEdges(p.Shadow, p.Highlight, 0, 0, 0, true);
        DrawFocusFrame();
    } else if (m_state.enabled) {
        caption(hoverText(), ColorRefs::none, ColorRefs::none);
        // Type 7 stays without an edge until visualState is 4.
        if (type != 7 || m_state.visualState == 4)
            DrawEdges(p.Highlight, p.Shadow, 0, 0, 0, true);
        if (m_state.hasFocus)
            DrawFocusFrame();
    } else {
        captionUnlessImage(p.Shadow, p.Highlight, ColorRefs::none);
        // Disabled, type 6 keeps its raised edge; the others, type 7 included, get a flat Shadow
        // frame.
        if (type == 6)
            DrawEdges(p.Highlight, p.Shadow, 0, 0, 0, true);
        else
            frame(0, 0, m_w, m_h, p.Shadow);
    }
}

void ButtonFaces::paintFramed()
{
    const ButtonPalette &p = m_palette;
    if (pressed()) {
        // Offset 1 leaves room on the left and top for the DarkShadow frame. That frame comes
        // second because DrawEdges() still puts its right and bottom sides on the outermost column
        // and row, where the frame has to cover them.
        DrawEdges(p.Shadow, p.Highlight, p.Shadow, p.Highlight, 1, false);
        frame(0, 0, m_w, m_h, p.DarkShadow);
        DrawFocusFrame();
        caption(p.Text, ColorRefs::none, ColorRefs::none);
    } else if (m_state.enabled) {
        DrawEdges(p.Highlight, p.Shadow, p.Highlight, p.Shadow, 1, false);
        frame(0, 0, m_w, m_h, p.DarkShadow);
        caption(hoverText(), ColorRefs::none, ColorRefs::none);
        if (m_state.hasFocus)
            DrawFocusFrame();
    } else {
        DrawEdges(p.Highlight, p.Shadow, p.Highlight, p.Shadow, 1, false);
        frame(0, 0, m_w, m_h, p.DarkShadow);
        captionUnlessImage(p.Shadow, p.Highlight, ColorRefs::none);
    }
}

void ButtonFaces::paintStandard()
{
    const ButtonPalette &p = m_palette;
    if (pressed()) {
        frame(0, 0, m_w, m_h, p.DarkShadow);
        frame(1, 1, m_w - 1, m_h - 1, p.Shadow);
        DrawFocusFrame();
        caption(p.Text, ColorRefs::none, ColorRefs::none);
    } else if (m_state.enabled) {
        if (m_state.hasFocus) {
            // With focus the edges move in by 1 so that the DarkShadow frame fits around them;
            // without it they start at the border.
            DrawEdges(p.Highlight, p.DarkShadow, p.Light, p.Shadow, 1, false);
            frame(0, 0, m_w, m_h, p.DarkShadow);
            DrawFocusFrame();
        } else {
            DrawEdges(p.Highlight, p.DarkShadow, p.Light, p.Shadow, 0, false);
        }
        caption(hoverText(), ColorRefs::none, ColorRefs::none);
    } else {
        DrawEdges(p.Highlight, p.DarkShadow, p.Light, p.Shadow, 0, false);
        captionUnlessImage(p.Shadow, p.Highlight, ColorRefs::none);
    }
}

void ButtonFaces::paintGradient()
{
    const int W = m_w;
    const int H = m_h;
    const ColorRef base = P(m_palette.Face, 48);
    // The step is held in single precision; the product is formed in double.
    const float step = H != 0 ? 25.0f / static_cast<float>(H) : 0.0f;
    // Runs from 0 towards -25 over the height. With H 20 the step is 1.25: i = 2 gives -2.5,
    // rounded to -2, and i = 20 gives -25.
    auto shadeAt = [step](int i) { return nearEven(-static_cast<double>(step) * i); };

    if (pressed()) {
        const ColorRef D = P(base, -32);
        // Counts up from the bottom row, so the strongest shade lands at the top, the reverse of
        // the enabled face.
        for (int i = 1; i <= H; ++i)
            line(0, H - i, W, H - i, P(D, shadeAt(i)));
        if (m_style == 0)
            cornerPixels(cornerBlue);
        line(2, H - 2, W - 2, H - 2, P(D, 16));
        line(1, H - 3, W - 2, H - 3, P(D, 10));
        line(W - 2, 2, W - 2, H - 2, P(D, 5));
        line(W - 3, 3, W - 3, H - 3, D);
        line(2, 1, W - 2, 1, P(D, -32));
        line(1, 2, W - 2, 2, P(D, -24));
        line(1, 2, 1, H - 2, P(D, -32));
        line(2, 2, 2, H - 2, P(D, -22));
        frame(0, 0, W, H, frameBlue);
        caption(m_palette.Text, ColorRefs::none, ColorRefs::none);
        return;
    }
    if (!m_state.enabled) {
        fill(0, 0, W, H, P(base, -24));
        frame(0, 0, W, H, P(base, -84));
        if (m_style == 0)
            cornerPixels(P(base, -72));
        captionUnlessImage(P(base, -104), ColorRefs::none, ColorRefs::none);
        return;
    }
    // Starts at row 1; row 0 is left to the frame drawn later.
    for (int i = 1; i <= H; ++i)
        line(0, i, W, i, P(base, shadeAt(i)));
    if (m_style == 0) {
        frame(0, 0, W, H, frameBlue);
        cornerPixels(cornerBlue);
    }
    // State 4 is tested before focus, so its orange rings replace the blue focus ring. This
    // painter does not call DrawFocusFrame(); the blue ring is how it shows focus.
    if (m_state.visualState == 4) {
        if (m_style == 0) {
            frame(2, 2, W - 2, H - 2, ColorRefs::rgb(255, 178, 49));
            line(1, 2, 1, H - 2, ColorRefs::rgb(255, 203, 107));
            line(2, H - 2, W - 2, H - 2, ColorRefs::rgb(231, 150, 0));
            line(2, 1, W - 2, 1, ColorRefs::rgb(255, 243, 206));
            line(W - 2, 2, W - 2, H - 2, ColorRefs::rgb(255, 203, 107));
        } else {
            frame(0, 0, W, H, frameBlue);
            frame(1, 1, W - 1, H - 1, ColorRefs::rgb(255, 203, 107));
            frame(2, 2, W - 2, H - 2, ColorRefs::rgb(255, 178, 49));
        }
    } else if (m_state.hasFocus) {
        if (m_style == 0) {
            frame(1, 2, W - 2, H - 2, ColorRefs::rgb(140, 174, 231));
            line(3, 2, 3, H - 2, ColorRefs::rgb(181, 209, 240));
            line(3, H - 2, W - 3, H - 2, ColorRefs::rgb(107, 130, 239));
            line(4, 3, W - 4, 3, ColorRefs::rgb(206, 231, 255));
            line(W - 4, 3, W - 4, H - 3, ColorRefs::rgb(181, 209, 240));
        } else {
            frame(0, 0, W, H, frameBlue);
        }
        frame(1, 1, W - 1, H - 1, ColorRefs::rgb(140, 174, 231));
    } else {
        line(2, H - 2, W - 2, H - 2, P(base, -48));
        line(1, H - 3, W - 2, H - 3, P(base, -32));
        line(W - 2, 2, W - 2, H - 2, P(base, -36));
        line(W - 3, 3, W - 3, H - 3, P(base, -24));
        line(2, 1, W - 2, 1, P(base, 16));
        line(1, 2, W - 2, 2, P(base, 10));
        line(1, 2, 1, H - 2, P(base, -5));
        line(2, 3, 2, H - 3, P(base, -10));
        frame(0, 0, W, H, frameBlue);
    }
    caption(hoverText(), ColorRefs::none, ColorRefs::none);
}

void ButtonFaces::paintShaded()
{
    const ButtonPalette &p = m_palette;
    const int W = m_w;
    const int H = m_h;
    if (pressed()) {
        fill(1, 1, W - 2, H - 2, ShadeColor(p.Shadow, 16, false));
        frame(0, 0, W - 1, H - 1, ShadeColor(p.Shadow, -26, false));
        caption(p.Text, ColorRefs::none, ColorRefs::none);
        DrawFocusFrame();
    } else if (m_state.enabled) {
        // The fill goes first, as it covers the area in which the Highlight frame is then drawn.
        fill(1, 1, W - 1, H - 1, ShadeColor(p.Face, 12, false));
        frame(1, 1, W - 1, H - 1, p.Highlight);
        frame(0, 0, W - 1, H - 1, ShadeColor(p.Shadow, -26, false));
        if (m_style != 0) {
            const ColorRef c = ShadeColor(p.Shadow, 26, false);
            pixel(1, H - 2, c);
            pixel(W - 2, 1, c);
        }
        if (m_state.hasFocus)
            DrawFocusFrame();
        caption(hoverText(), ColorRefs::none, ColorRefs::none);
    } else {
        // No fill here: the Face colour laid down by paint() stays as the background.
        frame(0, 0, W, H, p.Shadow);
        captionUnlessImage(p.Shadow, ColorRefs::none, ColorRefs::none);
    }
}

void ButtonFaces::paintBevel()
{
    const ButtonPalette &p = m_palette;
    // A shade of Light takes the part of Highlight in this face; pressed and enabled differ in
    // which sides get it.
    const ColorRef L8 = ShadeColor(p.Light, 8, false);
    if (pressed()) {
        caption(p.Text, ColorRefs::none, ColorRefs::none);
        DrawEdges(p.Shadow, L8, p.Shadow, L8, 0, false);
        DrawFocusFrame();
    } else if (m_state.enabled) {
        caption(hoverText(), ColorRefs::none, ColorRefs::none);
        DrawEdges(L8, p.Shadow, L8, p.Shadow, 0, false);
        if (m_state.hasFocus)
            DrawFocusFrame();
    } else {
        captionUnlessImage(p.Shadow, ColorRefs::none, ColorRefs::none);
        DrawEdges(L8, p.Shadow, L8, p.Shadow, 0, false);
    }
}

void ButtonFaces::paintRounded()
{
    const ButtonPalette &p = m_palette;
    const int W = m_w;
    const int H = m_h;
    auto cornerSet = [&] {
        cornerPixels(p.DarkShadow);
        pixel(1, 2, p.Face);
        pixel(2, 1, p.Face);
        pixel(3, 3, p.Highlight);
        pixel(W - 4, H - 4, p.Face);
        pixel(W - 3, H - 3, p.Shadow);
        pixel(2, H - 2, p.Face);
        pixel(2, H - 3, p.Light);
        pixel(W - 2, 2, p.Face);
        pixel(W - 3, 2, p.Light);
    };
    // Runs after cornerSet() when both are used, so where they meet the line wins: (W - 3, 2) is
    // set to Light and then to Face.
    auto lineSet = [&] {
        line(3, 2, W - 3, 2, p.Highlight);
        line(2, 2, 2, H - 3, p.Highlight);
        line(W - 3, 1, W - 3, H - 3, p.Face);
        line(1, H - 3, W - 3, H - 3, p.Face);
        line(W - 2, 3, W - 2, H - 2, p.Shadow);
        line(3, H - 2, W - 2, H - 2, p.Shadow);
    };
    if (pressed()) {
        const ColorRef S64 = ShadeColor(p.Shadow, -64, false);
        const ColorRef S32 = ShadeColor(p.Shadow, -32, false);
        const ColorRef S16 = ShadeColor(p.Shadow, -16, false);
        if (m_style == 0) {
            pixel(2, 2, S64);
            pixel(3, 3, S32);
            cornerPixels(p.DarkShadow);
            pixel(W - 4, H - 4, p.Shadow);
            pixel(W - 2, H - 3, S32);
            pixel(W - 3, H - 2, S32);
            pixel(2, H - 2, S32);
            pixel(2, H - 3, S16);
            pixel(1, H - 3, S16);
            pixel(W - 2, 2, S32);
            pixel(W - 3, 2, S16);
            pixel(W - 3, 1, S16);
            frame(1, 1, W - 2, H - 2, S64);
            frame(2, 2, W - 4, H - 4, S32);
        }
        line(W - 3, 1, W - 3, H - 3, p.Shadow);
        line(1, H - 3, W - 2, H - 3, p.Shadow);
        line(W - 2, 3, W - 2, H - 2, S16);
        line(2, H - 1, W - 2, H - 1, S16);
        DrawFocusFrame();
        fill(1, 1, W - 2, H - 2, S16);
        // The face is now filled with a shade of Shadow, so the caption takes Light in place of
        // Text; drawn before the fill it would be covered.
        caption(p.Light, ColorRefs::none, ColorRefs::none);
        frame(0, 0, W, H, p.DarkShadow);
    } else if (m_state.enabled) {
        // The fill has to precede the corner and line sets, which draw inside the area it covers.
        fill(1, 1, W - 1, H - 1, p.Light);
        frame(0, 0, W, H, p.DarkShadow);
        if (m_style == 0) {
            cornerSet();
            lineSet();
        }
        caption(hoverText(), ColorRefs::none, ColorRefs::none);
        if (m_state.hasFocus)
            DrawFocusFrame();
    } else {
        if (m_style == 0)
            cornerSet();
        lineSet();
        fill(1, 1, W - 2, H - 2, p.Light);
        captionUnlessImage(p.Shadow, p.Highlight, ColorRefs::none);
        frame(0, 0, W, H, p.DarkShadow);
    }
}

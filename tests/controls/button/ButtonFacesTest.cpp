/*
 * Paints button faces into an off-screen surface and checks single pixels and caption colours
 * against the palette. paint clips the surface to the button's outline, runs ButtonFaces and
 * returns the pixels together with the text colour of each caption request. No text is drawn,
 * because the caption callback just records. buttonType picks the face and visualState its look;
 * the tests use 0 for normal, 2 for pressed, 3 for focused and 4 for hover.
 */
#include "controls/button/ButtonFaces.h"
#include "controls/button/ButtonPalette.h"
#include "controls/button/ButtonShape.h"
#include "controls/button/ShadeColor.h"
#include "controls/raster/RasterSurface.h"

#include <gtest/gtest.h>

namespace {

// The Custom palette of a grey button, with distinct text colours.
ButtonPalette greyPalette()
{
    // From this back colour the palette gets Highlight 239, Light 223, Shadow 128 and DarkShadow 0
    // in each channel. They differ from each other and from Face 192, so a pixel's colour tells
    // which of them painted it.
    ButtonColorProperties props;
    props.BackColor = ColorRefs::rgb(192, 192, 192);
    props.ForeColor = ColorRefs::rgb(0, 0, 128);
    props.MouseOver = ColorRefs::rgb(128, 0, 0);
    return SetColors(2, props, false, {});
}

struct Painted {
    RasterSurface surface;
    std::vector<ColorRef> captionColours; // text colour of every caption call

    ColorRef at(int x, int y) const
    {
        const auto p = surface.pixelAt(x, y);
        // -2 marks a pixel outside the shape, where pixelAt returns nothing. An rgb colour is not
        // negative, so a painted pixel cannot be mistaken for it.
        return p ? ColorRefs::fromQRgb(*p) : -2;
    }
};

Painted paint(const FaceState &state, const ButtonPalette &palette = greyPalette())
{
    Painted out;
    out.surface.resize(state.width, state.height);
    // The outline must be in place before painting, since the surface clips writes to it.
    out.surface.setShape(ButtonShape::BuildRegion(state.buttonType, state.buttonStyle, state.width, state.height));
    ButtonFaces faces(out.surface, palette, state,
                      [&out](ColorRef t, ColorRef, ColorRef) { out.captionColours.push_back(t); });
    faces.paint();
    return out;
}

FaceState face(int type, int w = 60, int h = 24)
{
    FaceState s;
    s.buttonType = type;
    s.width = w;
    s.height = h;
    return s;
}

} // namespace

TEST(ButtonFaces, FramedOn75By23)
{
    const ButtonPalette p = greyPalette();
    const Painted out = paint(face(1, 75, 23));
    for (QPoint corner : {QPoint(0, 0), QPoint(74, 0), QPoint(0, 22), QPoint(74, 22)})
        EXPECT_EQ(out.at(corner.x(), corner.y()), -2) << "corner outside the shape";
    // With the corners cut, row 0 begins at x = 1 and row 22 ends at x = 73, so the last two
    // probes are the outermost frame pixels of their rows.
    for (QPoint q : {QPoint(0, 11), QPoint(74, 11), QPoint(37, 0), QPoint(37, 22), QPoint(1, 0), QPoint(73, 22)})
        EXPECT_EQ(out.at(q.x(), q.y()), p.DarkShadow) << q.x() << "," << q.y();
    EXPECT_EQ(out.at(1, 1), p.Highlight);
    // The light edge is at least two pixels wide on the left: x = 1 and x = 2 both show Highlight,
    // inside the dark frame at x = 0.
    EXPECT_EQ(out.at(1, 11), p.Highlight);
    EXPECT_EQ(out.at(2, 11), p.Highlight);
    EXPECT_EQ(out.at(37, 2), p.Highlight);
    EXPECT_EQ(out.at(73, 11), p.Shadow);
    EXPECT_EQ(out.at(37, 21), p.Shadow);
    EXPECT_EQ(out.at(37, 11), p.Face);
}

TEST(ButtonFaces, HoverThinShowsItsEdgeOnlyWhileHoveringOrPressed)
{
    const ButtonPalette p = greyPalette();
    struct Case {
        const char *name;
        int visualState;
        ColorRef left, right;
    } cases[] = {
        {"normal", 0, p.Face, p.Face},
        {"focused", 3, p.Face, p.Face},
        {"hover", 4, p.Highlight, p.Shadow},
        {"pressed", 2, p.Shadow, p.Highlight},
    };
    for (const Case &c : cases) {
        FaceState s = face(7);
        s.visualState = c.visualState;
        const Painted out = paint(s);
        EXPECT_EQ(out.at(0, 10), c.left) << c.name;
        EXPECT_EQ(out.at(59, 10), c.right) << c.name;
        // The top edge takes the left edge's colour, so pressing swaps the light and dark sides
        // and the button looks sunk.
        EXPECT_EQ(out.at(30, 0), c.left) << c.name;
    }
}

TEST(ButtonFaces, DisabledThinSteadyKeepsItsEdgeWhereThinGetsAShadowFrame)
{
    const ButtonPalette p = greyPalette();
    FaceState steady = face(6);
    steady.enabled = false;
    FaceState thin = face(0);
    thin.enabled = false;
    const Painted a = paint(steady);
    const Painted b = paint(thin);
    EXPECT_EQ(a.at(0, 10), p.Highlight);
    EXPECT_EQ(a.at(30, 0), p.Highlight);
    EXPECT_EQ(a.at(59, 10), p.Shadow);
    EXPECT_EQ(b.at(0, 10), p.Shadow);
    EXPECT_EQ(b.at(30, 0), p.Shadow);
    EXPECT_EQ(b.at(59, 10), p.Shadow);
    ASSERT_EQ(b.captionColours.size(), 1u);
    EXPECT_EQ(b.captionColours[0], p.Shadow);
}

TEST(ButtonFaces, GradientRowsRoundHalfToEven)
{
    FaceState s = face(3, 40, 20); // step 25 / 20 = 1.25
    const ButtonPalette p = greyPalette();
    const Painted out = paint(s);
    // The gradient starts from the face lightened by 48, here from 192 to 240 in each channel.
    const ColorRef base = ShadeColor(p.Face, 48, true);
    // Each shade is minus y * 1.25, rounded with ties going to the even number: row 6 gives 7.5
    // and -8, row 10 gives 12.5 and -12, row 14 gives 17.5 and -18. Rounding halves up would fail
    // at row 10, truncating at row 6.
    struct Row {
        int y;
        int shade;
    } rows[] = {{3, -4}, {5, -6}, {6, -8}, {7, -9}, {10, -12}, {14, -18}, {16, -20}};
    for (const Row &r : rows)
        EXPECT_EQ(out.at(20, r.y), ShadeColor(base, r.shade, true)) << "row " << r.y;
    EXPECT_EQ(out.at(20, 0), ColorRefs::rgb(0, 60, 115));  // frame blue
    EXPECT_EQ(out.at(1, 1), ColorRefs::rgb(16, 77, 123));  // corner blue
}

TEST(ButtonFaces, GradientRimFollowsHoverBeforeFocus)
{
    struct Case {
        const char *name;
        int visualState;
        bool focus;
        bool showFocus;
        // Expected colour just inside the left frame, halfway down. The hovered case has focus as
        // well, so its different colour shows which state wins.
        ColorRef at1_10;
    } cases[] = {
        {"focused", 0, true, true, ColorRefs::rgb(140, 174, 231)},
        {"focused without focus frame", 0, true, false, ColorRefs::rgb(140, 174, 231)},
        {"hovered and focused", 4, true, true, ColorRefs::rgb(255, 203, 107)},
    };
    for (const Case &c : cases) {
        FaceState s = face(3, 40, 20);
        s.visualState = c.visualState;
        s.hasFocus = c.focus;
        s.showFocus = c.showFocus;
        EXPECT_EQ(paint(s).at(1, 10), c.at1_10) << c.name;
    }
}

TEST(ButtonFaces, FocusFrameDrawnOnlyWithShowFocus)
{
    for (bool show : {true, false}) {
        FaceState s = face(0);
        s.hasFocus = true;
        s.showFocus = show;
        const ButtonPalette p = greyPalette();
        const Painted out = paint(s);
        // Face 192 inverts to 63 in each channel. The frame is dotted, and (4, 4) is a pixel it
        // touches.
        const ColorRef inverted = ColorRefs::fromQRgb(~ColorRefs::toQRgb(p.Face) & 0xffffff);
        EXPECT_EQ(out.at(4, 4), show ? inverted : p.Face);
    }
}

TEST(ButtonFaces, RoundedPressedCaptionUsesLight)
{
    FaceState s = face(8);
    s.visualState = 2;
    const Painted out = paint(s);
    ASSERT_EQ(out.captionColours.size(), 1u);
    EXPECT_EQ(out.captionColours[0], greyPalette().Light);
}

TEST(ButtonFaces, CaptionColourFollowsHover)
{
    for (int type = 0; type <= 8; ++type) {
        FaceState s = face(type);
        s.visualState = 4;
        const Painted out = paint(s);
        // Asserted before indexing, because element 0 of an empty vector must not be read. The
        // count also catches a face that asks for its caption twice.
        ASSERT_EQ(out.captionColours.size(), 1u) << type;
        EXPECT_EQ(out.captionColours[0], greyPalette().HoverText) << type;
    }
}

TEST(ButtonFaces, DisabledImageDrawsNoCaption)
{
    for (int type = 0; type <= 8; ++type) {
        FaceState s = face(type);
        s.enabled = false;
        s.visualState = 1;
        // With this flag the face must not ask for a caption at all; even one request in a
        // disabled colour fails the test.
        s.drawAsDisabledImage = true;
        EXPECT_TRUE(paint(s).captionColours.empty()) << type;
    }
}

TEST(ButtonFaces, ParallelogramFramesFollowTheOutline)
{
    FaceState s = face(1, 100, 30);
    // The slanted style overrules the type's cut corners: with style 0, type 1 would lose the
    // pixel at (0, 0), which here belongs to the frame.
    s.buttonStyle = 2;
    const Painted out = paint(s);
    const ColorRef dark = greyPalette().DarkShadow;
    EXPECT_EQ(out.at(0, 0), dark);   // top-left corner of the outline
    EXPECT_EQ(out.at(50, 0), dark);  // top edge
    EXPECT_EQ(out.at(50, 29), dark); // bottom edge
    EXPECT_EQ(out.at(50, 15), greyPalette().Face);
}

/*
 * Draws the letter H in strong, distinct colours and finds each drawing pass again by the bounding
 * box of its colour. paint fills the surface with the face colour, then lets CaptionPainter draw
 * one ready-made line, so the layout code plays no part. The tests compare the boxes with each
 * other, which keeps them independent of the glyph's exact shape.
 */
#include "controls/button/CaptionPainter.h"
#include "controls/raster/RasterSurface.h"

#include <gtest/gtest.h>

namespace {

constexpr ColorRef face = ColorRefs::rgb(200, 200, 200);
constexpr ColorRef red = ColorRefs::rgb(255, 0, 0);
constexpr ColorRef green = ColorRefs::rgb(0, 255, 0);
constexpr ColorRef blue = ColorRefs::rgb(0, 0, 255);

// Solid glyph pixels only, so that each pass shows in its exact colour.
QFont solidFont()
{
    QFont f("DejaVu Sans", 18);
    // Replaces the point size given above, so the glyph's height does not depend on the screen's
    // resolution.
    f.setPixelSize(24);
    f.setBold(true);
    // Blended edge pixels would match none of the searched colours and make the boxes too small.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

CaptionLayoutState oneLine(const QString &text)
{
    CaptionLayoutState st;
    CaptionLine line;
    line.X = 10;
    line.Y = 8;
    line.Text = text;
    st.Lines = {line};
    return st;
}

struct Painted {
    RasterSurface surface{80, 44};
    bool has(ColorRef c) const
    {
        return box(c).isValid();
    }
    QRect box(ColorRef c) const
    {
        QRect r;
        // Grows the box from an empty rectangle, so a colour that occurs nowhere leaves it
        // invalid; has relies on that.
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixelAt(x, y) == (ColorRefs::toQRgb(c) & 0xffffffu))
                    r = r.united(QRect(x, y, 1, 1));
        return r;
    }
};

Painted paint(const CaptionPaintInput &in, ColorRef text, ColorRef lower, ColorRef upper)
{
    Painted p;
    p.surface.fill(0, 0, 80, 44, ColorRefs::toQRgb(face));
    CaptionPainter::DrawCaption(p.surface, in, oneLine("H"), text, lower, upper);
    return p;
}

CaptionPaintInput embossed(bool enabled)
{
    CaptionPaintInput in;
    in.font = solidFont();
    in.enabled = enabled;
    in.captionStyle = 1;
    in.embossShadow = red;
    in.embossMid = green;
    in.paletteText = blue;
    return in;
}

} // namespace

TEST(DrawCaption, EmbossedDrawsThreePassesAtTheirOffsets)
{
    // The text colour passed here is one that the style does not use, so finding it would show
    // that the style's own colour was ignored.
    const Painted p = paint(embossed(true), ColorRefs::rgb(1, 1, 1), ColorRefs::none, ColorRefs::none);
    ASSERT_TRUE(p.has(red));
    ASSERT_TRUE(p.has(green));
    ASSERT_TRUE(p.has(blue));
    // Red is measured at its left and top and green at its right and bottom, the sides where each
    // sticks out by one pixel beyond the blue letter.
    EXPECT_EQ(p.box(red).left(), p.box(blue).left() - 1);
    EXPECT_EQ(p.box(red).top(), p.box(blue).top() - 1);
    EXPECT_EQ(p.box(green).right(), p.box(blue).right() + 1);
    EXPECT_EQ(p.box(green).bottom(), p.box(blue).bottom() + 1);
    EXPECT_FALSE(p.has(ColorRefs::rgb(1, 1, 1))); // the style's text colour wins
}

TEST(DrawCaption, DisabledIgnoresTheCaptionStyle)
{
    const ColorRef shadow = ColorRefs::rgb(128, 128, 128);
    const ColorRef highlight = ColorRefs::rgb(255, 255, 255);
    // The palette colours of embossed are still set, but a disabled caption must use the colours
    // passed in instead: the text colour and the lower one.
    const Painted p = paint(embossed(false), shadow, highlight, ColorRefs::none);
    EXPECT_FALSE(p.has(red));
    EXPECT_FALSE(p.has(green));
    EXPECT_FALSE(p.has(blue));
    EXPECT_TRUE(p.has(shadow));
    EXPECT_TRUE(p.has(highlight));
}

TEST(DrawCaption, PressedAndDisabledCaptionsMoveOnePixelExceptShaded)
{
    CaptionPaintInput normal;
    normal.font = solidFont();
    // The unmoved box that the cases are measured against.
    const QRect base = paint(normal, blue, ColorRefs::none, ColorRefs::none).box(blue);
    ASSERT_TRUE(base.isValid());
    struct Case {
        const char *name;
        int type;
        int visualState;
        bool enabled;
        // Pixels moved both right and down. Type 4 is the exception and stays at 0 whether pressed
        // or disabled.
        int shift;
    } cases[] = {
        {"pressed", 2, 2, true, 1},
        {"disabled", 2, 0, false, 1},
        {"hover", 2, 4, true, 0},
        {"shaded pressed", 4, 2, true, 0},
        {"shaded disabled", 4, 0, false, 0},
    };
    for (const Case &c : cases) {
        CaptionPaintInput in = normal;
        in.buttonType = c.type;
        in.visualState = c.visualState;
        in.enabled = c.enabled;
        const QRect moved = paint(in, blue, ColorRefs::none, ColorRefs::none).box(blue);
        EXPECT_EQ(moved, base.translated(c.shift, c.shift)) << c.name;
    }
}

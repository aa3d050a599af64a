/*
 * Checks the pixel rules of the drawing surface on small canvases: which end points and edges are
 * painted, and how a shape limits access. Lines, fills and frames leave out their far end, so
 * neighbouring shapes can share a coordinate without overlapping. The tests rely on a new surface
 * being black, which is how an unpainted pixel is recognised.
 */
#include "controls/raster/RasterSurface.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb red = 0xff0000;
constexpr QRgb black = 0x000000;

QRgb at(const RasterSurface &s, int x, int y)
{
    // Stands for a pixel that cannot be read. It has bits above the 24 colour bits, so it equals
    // none of the colours used here.
    return s.pixelAt(x, y).value_or(0xdeadbeef);
}

} // namespace

TEST(RasterSurface, LineLeavesItsEndPointOut)
{
    struct Case {
        const char *name;
        int x1, y1, x2, y2;
        QPoint painted;
        QPoint notPainted;
    } cases[] = {
        {"right", 1, 1, 5, 1, QPoint(4, 1), QPoint(5, 1)},
        {"left", 5, 1, 1, 1, QPoint(2, 1), QPoint(1, 1)},
        {"down", 2, 1, 2, 6, QPoint(2, 5), QPoint(2, 6)},
        {"up", 2, 6, 2, 1, QPoint(2, 2), QPoint(2, 1)},
        {"diagonal", 0, 0, 4, 4, QPoint(3, 3), QPoint(4, 4)},
    };
    for (const Case &c : cases) {
        RasterSurface s(8, 8);
        s.line(c.x1, c.y1, c.x2, c.y2, red);
        EXPECT_EQ(at(s, c.x1, c.y1), red) << c.name;
        // The last pixel before the end point, which shows that exactly one pixel is left out in
        // each direction.
        EXPECT_EQ(at(s, c.painted.x(), c.painted.y()), red) << c.name;
        EXPECT_EQ(at(s, c.notPainted.x(), c.notPainted.y()), black) << c.name;
    }
}

TEST(RasterSurface, ZeroLengthLinePaintsNothing)
{
    RasterSurface s(4, 4);
    s.line(2, 2, 2, 2, red);
    EXPECT_EQ(at(s, 2, 2), black);
}

TEST(RasterSurface, SlantedLineStaysWithinItsBoundingBox)
{
    RasterSurface s(30, 10);
    s.line(10, 0, 28, 9, red);
    int painted = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            if (at(s, x, y) == red) {
                ++painted;
                EXPECT_GE(x, 10);
                EXPECT_LT(x, 28);
            }
    // The line spans 28 - 10 = 18 columns and only 9 rows, so x is the major axis.
    EXPECT_EQ(painted, 18); // one pixel per column of the major axis
}

TEST(RasterSurface, FillAndFrameAreHalfOpenAndIgnoreCrossedRectangles)
{
    RasterSurface s(10, 10);
    // Covers columns 2 to 4 and rows 2 to 3; right 5 and bottom 4 are the first coordinates left
    // out.
    s.fill(2, 2, 5, 4, red);
    EXPECT_EQ(at(s, 2, 2), red);
    EXPECT_EQ(at(s, 4, 3), red);
    EXPECT_EQ(at(s, 5, 3), black);
    EXPECT_EQ(at(s, 4, 4), black);

    RasterSurface f(10, 10);
    // The last painted column is 5 and the last row is 4, while (3, 3) inside stays black.
    f.frame(1, 1, 6, 5, red);
    EXPECT_EQ(at(f, 1, 3), red);
    EXPECT_EQ(at(f, 5, 3), red);
    EXPECT_EQ(at(f, 3, 4), red);
    EXPECT_EQ(at(f, 3, 3), black);
    EXPECT_EQ(at(f, 6, 3), black);

    RasterSurface c(10, 10);
    // Right and bottom lie before left and top. The call must paint nothing rather than swap the
    // edges.
    c.fill(5, 5, 2, 2, red);
    c.frame(5, 5, 2, 2, red);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(at(c, x, y), black);
}

TEST(RasterSurface, FocusRectangleIsDottedAndRemovedByASecondDraw)
{
    RasterSurface s(12, 10);
    s.fill(0, 0, 12, 10, 0x808080);
    // The far edges are left out here too, so the right column is 9 and the bottom row 7.
    // Inverting 0x80 gives 0x7f, and inverting that gives 0x80 again, which is why the second draw
    // restores the background.
    s.focusRect(2, 2, 10, 8);
    EXPECT_EQ(at(s, 2, 2), 0x7f7f7fu);  // x + y even: inverted
    EXPECT_EQ(at(s, 3, 2), 0x808080u);  // odd: left alone
    EXPECT_EQ(at(s, 8, 7), 0x808080u);  // bottom row, odd
    EXPECT_EQ(at(s, 9, 5), 0x7f7f7fu);  // right column
    EXPECT_EQ(at(s, 5, 5), 0x808080u);  // inside untouched
    s.focusRect(2, 2, 10, 8);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(at(s, x, y), 0x808080u);
}

TEST(RasterSurface, ShapeClipsWritesAndReads)
{
    RasterSurface s(6, 6);
    // The whole surface except its top-left pixel.
    s.setShape(QRegion(0, 0, 6, 6) - QRegion(0, 0, 1, 1));
    s.fill(0, 0, 6, 6, red);
    EXPECT_FALSE(s.pixelAt(0, 0).has_value());
    EXPECT_EQ(at(s, 1, 0), red);
    EXPECT_FALSE(s.pixelAt(-1, 2).has_value());
    EXPECT_FALSE(s.pixelAt(6, 2).has_value());
    // An empty region lifts the clipping instead of hiding everything, so the corner can be read
    // again.
    s.setShape(QRegion());
    EXPECT_EQ(at(s, 0, 0), black); // never painted while outside
}

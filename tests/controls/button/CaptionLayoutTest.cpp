/*
 * Checks where a caption's lines, underline, icon and focus rectangle land, and how access-key
 * markers are parsed. The layout helper parses the caption first, because LayoutCaption reads the
 * key position from the state it then fills. Text sizes come from FixedMeasurer, 6 wide per
 * character and 13 high, so the expected positions can be worked out by hand.
 */
#include "controls/button/CaptionLayout.h"
#include "controls/button/FixedMeasurer.h"

#include <gtest/gtest.h>

namespace {

// Lays out caption with the access key parsed, 6 pixels per character.
CaptionLayoutState layout(CaptionLayoutInput in)
{
    CaptionLayoutState st;
    st.AccessKeyPos = CaptionLayout::ParseAccessKey(in.caption).position;
    CaptionLayout::LayoutCaption(in, FixedMeasurer(), st);
    return st;
}

CaptionLayoutInput input(const QString &caption, int w = 100, int h = 24)
{
    CaptionLayoutInput in;
    in.caption = caption;
    in.width = w;
    in.height = h;
    return in;
}

QStringList texts(const CaptionLayoutState &st)
{
    QStringList out;
    for (const CaptionLine &l : st.Lines)
        out << l.Text;
    return out;
}

} // namespace

TEST(ParseAccessKey, MarkersAndPairs)
{
    struct Case {
        const char *caption;
        bool marker;
        // Counted from 1 in the displayed text, where a pair shows as one character; 0 means no
        // marker. In "a&&b&c" the text is "a&bc", so c is at 4.
        int position;
        // The key comes back in lower case: "&File" gives "f".
        const char *key;
    } cases[] = {
        {"&File", true, 1, "f"},
        {"a&&b&c", true, 4, "c"},   // a pair before the marker counts once
        {"&x&&y", true, 1, "x"},    // a pair after the marker does not move it
        {"abc&", true, 4, ""},      // a closing marker has no key
        {"abc", false, 0, ""},
        {"&&", false, 0, ""},
        {"a&&&b", true, 3, "b"},
    };
    for (const Case &c : cases) {
        const AccessKey k = CaptionLayout::ParseAccessKey(QString::fromUtf8(c.caption));
        EXPECT_EQ(k.hasMarker, c.marker) << c.caption;
        EXPECT_EQ(k.position, c.position) << c.caption;
        EXPECT_EQ(k.key, QString::fromUtf8(c.key)) << c.caption;
    }
}

TEST(LayoutCaption, MarkerIsRemovedAndItsCharacterUnderlined)
{
    const CaptionLayoutState st = layout(input("&Hello"));
    ASSERT_EQ(texts(st), QStringList{"Hello"});
    // "Hello" is 5 * 6 = 30 wide, so X is (100 - 30) / 2 = 35 and Y is (24 - 13) / 2 = 5, rounded
    // down. The underline lies at 5 + 13 = 18, below the text, and is one character wide.
    EXPECT_EQ(st.Lines[0].X, 35);
    EXPECT_EQ(st.Lines[0].Y, 5);
    EXPECT_EQ(st.UnderlineLength, 6);
    EXPECT_EQ(st.UnderlineX, 35);
    EXPECT_EQ(st.UnderlineY, 18);
    EXPECT_EQ(texts(layout(input("a&&b"))), QStringList{"a&b"});
}

TEST(LayoutCaption, CentredCaptionShiftsByOutlineAndIcon)
{
    struct Case {
        const char *name;
        int style;
        bool icon;
        int iconAlignment;
        int alignment;
        // A slant on one side moves the centred caption by 9, from 35 to 26 or 44. An icon moves
        // it by 10, and 5 pixels stay free between the two: an icon at 24 ends at 40, the caption
        // starts at 45. Captions aligned to a side keep 6 pixels from it, as 64 + 30 = 94 shows.
        int x;
        int iconX;
    } cases[] = {
        {"rectangle", 0, false, 0, 1, 35, 0},
        {"slant right moves left", 1, false, 0, 1, 26, 0},
        {"parallelogram stays", 2, false, 0, 1, 35, 0},
        {"slant left moves right", 3, false, 0, 1, 44, 0},
        {"icon before", 0, true, 0, 1, 45, 24},
        {"icon after", 0, true, 1, 1, 25, 60},
        {"icon before right-aligned caption", 0, true, 0, 2, 64, 43},
        {"icon after left-aligned caption", 0, true, 1, 0, 6, 41},
    };
    for (const Case &c : cases) {
        CaptionLayoutInput in = input("Hello");
        in.buttonStyle = c.style;
        in.iconLoaded = c.icon;
        in.iconAlignment = c.iconAlignment;
        in.alignment = c.alignment;
        const CaptionLayoutState st = layout(in);
        EXPECT_EQ(st.Lines[0].X, c.x) << c.name;
        if (c.icon) {
            EXPECT_EQ(st.IconX, c.iconX) << c.name;
            EXPECT_EQ(st.IconY, (24 - 16) / 2) << c.name;
        }
    }
}

TEST(LayoutCaption, IconWithoutCaptionIsCentredAndKeepsTheFocusRectangle)
{
    struct Case {
        int style;
        int iconX;
    } cases[] = {{0, 42}, {1, 33}, {2, 42}, {3, 51}};
    // The icon alone is centred at (100 - 16) / 2 = 42 and takes the same shift of 9 for the
    // one-sided slants.
    for (const Case &c : cases) {
        CaptionLayoutInput in = input("");
        in.iconLoaded = true;
        in.buttonStyle = c.style;
        CaptionLayoutState st;
        // Filled with recognisable numbers beforehand, which is why the test calls LayoutCaption
        // itself: the layout helper would start from a fresh state.
        st.FocusRect = PixelRect{1, 2, 3, 4};
        CaptionLayout::LayoutCaption(in, FixedMeasurer(), st);
        EXPECT_EQ(st.IconX, c.iconX) << c.style;
        EXPECT_EQ(st.IconY, 4);
        EXPECT_EQ(st.FocusRect, (PixelRect{1, 2, 3, 4}));
    }
}

TEST(LayoutCaption, FocusRectangleSurroundsTheLines)
{
    // The text covers x 35 to 65 and y 5 to 18. The rectangle starts 3 pixels before its left and
    // top and ends 1 past its right and bottom.
    EXPECT_EQ(layout(input("Hello")).FocusRect, (PixelRect{32, 2, 66, 19}));
}

TEST(LayoutCaption, Wrapping)
{
    struct Case {
        const char *name;
        const char *caption;
        int w, h;
        // "Hello World" is 66 wide, too much for 60, so it breaks. Two lines need 26 pixels, yet
        // at height 24 the closing line is kept; at height 10 not even one line fits and the
        // caption is not broken. The overlong first word is cut to "Supe...", 42 wide, and the
        // word after it is dropped.
        QStringList lines;
    } cases[] = {
        {"fits on one line", "Hello World", 100, 24, {"Hello World"}},
        {"one word wider than the button", "Supercalifragilistic", 60, 40, {"Supercalifragilistic"}},
        {"two lines", "Hello World", 60, 40, {"Hello", "World"}},
        {"closing line beyond the limit", "Hello World", 60, 24, {"Hello", "World"}},
        {"too wide a word is shortened", "Supercalifragilistic is", 60, 40, {"Supe..."}},
        {"no room across: one line", "Hello World", 60, 10, {"Hello World"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(layout(input(c.caption, c.w, c.h))), c.lines) << c.name;
}

TEST(LayoutCaption, WrappedLinesAreCentredVertically)
{
    const CaptionLayoutState st = layout(input("Hello World", 60, 40));
    ASSERT_EQ(st.Lines.size(), 2);
    // Two lines of 13 make 26, so the first starts at (40 - 26) / 2 = 7 and the second 13 lower.
    EXPECT_EQ(st.Lines[0].Y, 7);
    EXPECT_EQ(st.Lines[1].Y, 20);
}

TEST(LayoutCaption, NarrowButtonsFinish)
{
    // Widths where even one character does not fit; the layout must end.
    for (int w = 1; w < 40; w += 3)
        for (const char *caption : {"W W W W", "Wide words everywhere here", " lead", "a  b"})
            layout(input(caption, w, 60));
    // The loop checks no result; getting here is the test, since a layout that never ended would
    // hang above.
    SUCCEED();
}

TEST(LayoutCaption, VerticalUpLeftAlignedStartsSixAboveTheBottom)
{
    CaptionLayoutInput in = input("Up", 30, 100);
    in.orientation = 1;
    in.alignment = 0;
    const CaptionLayoutState st = layout(in);
    // Vertical text runs along the height, so the 6 pixel margin of left alignment is counted from
    // the bottom: 100 - 6 = 94. X centres the line height across the width.
    EXPECT_EQ(st.Lines[0].Y, 94);
    EXPECT_EQ(st.Lines[0].X, (30 - 13) / 2);
}

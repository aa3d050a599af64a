/*
 * Checks how single colours are lightened or darkened and how SetColors builds a palette from
 * them. The first argument of SetColors picks the scheme: 2 derives from the given BackColor, 3
 * uses fixed greys and 4 takes the container's colours. SetColors can also write to the properties
 * passed in, so the tests look at both the returned palette and props.
 */
#include "controls/button/ButtonPalette.h"
#include "controls/button/ShadeColor.h"

#include <gtest/gtest.h>

TEST(ShadeColor, Examples)
{
    struct Case {
        const char *name;
        ColorRef in;
        int d;
        // Affects blue: at 240, -25 takes 25 from red and green but 31 from blue. Both
        // proportional rows fit a blue change of blue * d / 192 cut to a whole number: 240 * 25 /
        // 192 = 31.25 gives 31, and 192 * 48 / 192 gives 48.
        bool proportional;
        ColorRef out;
    } cases[] = {
        {"proportional lighten", ColorRefs::rgb(192, 192, 192), 48, true, ColorRefs::rgb(240, 240, 240)},
        {"proportional blue truncates", ColorRefs::rgb(240, 240, 240), -25, true, ColorRefs::rgb(215, 215, 209)},
        {"clamped at zero", ColorRefs::rgb(10, 20, 30), -64, false, ColorRefs::rgb(0, 0, 0)},
        {"clamped at 255", ColorRefs::rgb(250, 128, 0), 31, false, ColorRefs::rgb(255, 159, 31)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShadeColor(c.in, c.d, c.proportional), c.out) << c.name;
}

TEST(SetColors, CustomDerivesShadesFromBackColor)
{
    ButtonColorProperties props;
    props.BackColor = ColorRefs::rgb(192, 192, 192);
    props.ForeColor = ColorRefs::rgb(1, 2, 3);
    props.MouseOver = ColorRefs::rgb(4, 5, 6);
    props.EmbossEngraveMid = 7;
    props.EmbossEngraveShadow = 8;
    const ButtonPalette p = SetColors(2, props, true, {});
    EXPECT_EQ(p.Face, ColorRefs::rgb(192, 192, 192));
    // The shades are fixed distances from 192: Shadow is 64 darker, Light 31 lighter and Highlight
    // 47 lighter.
    EXPECT_EQ(p.Shadow, ColorRefs::rgb(128, 128, 128));
    EXPECT_EQ(p.Light, ColorRefs::rgb(223, 223, 223));
    EXPECT_EQ(p.Highlight, ColorRefs::rgb(239, 239, 239));
    EXPECT_EQ(p.DarkShadow, ColorRefs::rgb(0, 0, 0));
    EXPECT_EQ(p.Text, ColorRefs::rgb(1, 2, 3));
    EXPECT_EQ(p.HoverText, ColorRefs::rgb(4, 5, 6));
    EXPECT_EQ(props.EmbossEngraveMid, 7); // Custom keeps the emboss colours
    EXPECT_EQ(props.EmbossEngraveShadow, 8);
}

TEST(SetColors, ClassicGrayRewritesPropertiesOnlyWhenAsked)
{
    for (bool update : {true, false}) {
        ButtonColorProperties props;
        props.BackColor = ColorRefs::rgb(10, 20, 30);
        props.ForeColor = ColorRefs::rgb(40, 50, 60);
        props.MouseOver = ColorRefs::rgb(70, 80, 90);
        const ButtonPalette p = SetColors(3, props, update, {});
        EXPECT_EQ(p.Face, ColorRefs::rgb(192, 192, 192));
        EXPECT_EQ(p.Light, ColorRefs::rgb(223, 223, 223));
        // The emboss colours are written whatever update says; the flag protects only the three
        // colours checked below.
        EXPECT_EQ(props.EmbossEngraveMid, ColorRefs::rgb(192, 192, 192));
        EXPECT_EQ(props.EmbossEngraveShadow, ColorRefs::rgb(255, 255, 255));
        if (update) {
            EXPECT_EQ(props.BackColor, ColorRefs::rgb(192, 192, 192));
            EXPECT_EQ(props.ForeColor, 0);
            EXPECT_EQ(props.MouseOver, 0);
        } else {
            EXPECT_EQ(props.BackColor, ColorRefs::rgb(10, 20, 30));
            EXPECT_EQ(props.ForeColor, ColorRefs::rgb(40, 50, 60));
            EXPECT_EQ(props.MouseOver, ColorRefs::rgb(70, 80, 90));
        }
    }
}

TEST(SetColors, ContainerTakesTheSurroundingColours)
{
    ButtonColorProperties props;
    const ContainerColors container{ColorRefs::rgb(100, 110, 120), ColorRefs::rgb(1, 1, 1)};
    const ButtonPalette p = SetColors(4, props, true, container);
    EXPECT_EQ(p.Face, ColorRefs::rgb(100, 110, 120));
    // 64 below the container's 100, 110 and 120 in each channel, the same distance as in the
    // Custom scheme.
    EXPECT_EQ(p.Shadow, ColorRefs::rgb(36, 46, 56));
    EXPECT_EQ(p.HoverText, ColorRefs::rgb(1, 1, 1));
    // With update set, the container's colours are also stored in the properties, its second
    // colour as MouseOver.
    EXPECT_EQ(props.BackColor, ColorRefs::rgb(100, 110, 120));
    EXPECT_EQ(props.MouseOver, ColorRefs::rgb(1, 1, 1));
}

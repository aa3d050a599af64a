/*
 * Checks what a button derives from its caption, font and icon: the font's pixel height and face
 * name, the line layout, the access key and the greyed picture. Each test builds its own
 * ButtonFixture, changes the button through its property setters and reads the derived value back.
 * Only the icon test shows the form before it reads the result.
 */
#include "controls/button/ButtonFixture.h"
#include "controls/button/ShadeColor.h"

#include <gtest/gtest.h>

TEST(TarnixButtonCaption, FontHeightAndFaceName)
{
    ButtonFixture f;
    ASSERT_EQ(f.button->logicalDpiY(), 96);
    QFont font("Times New Roman");
    font.setPointSizeF(8.25);
    f.button->setFontProperty(font);
    // 8.25 points × 96 / 72 = 11 pixels, kept as a negative number; the result depends on the
    // resolution, hence the check for 96 dpi above.
    EXPECT_EQ(f.button->captionFontHeight(), -11);
    EXPECT_EQ(f.button->captionFaceName(), "Times New Roman");
    f.button->editFont([](QFont &edited) {
        edited.setBold(true);
        edited.setItalic(true);
    });
    EXPECT_EQ(f.button->captionFaceName(), "Times New Roman Bold Italic");
}

TEST(TarnixButtonCaption, OneWordWiderThanTheButtonStaysWhole)
{
    ButtonFixture f;
    f.button->resize(40, 40);
    f.button->setCaption("Extraordinary");
    ASSERT_EQ(f.button->captionLayout().Lines.size(), 1);
    EXPECT_EQ(f.button->captionLayout().Lines[0].Text, "Extraordinary");
}

TEST(TarnixButtonCaption, AccessKeyFollowsTheCaption)
{
    ButtonFixture f;
    f.button->setCaption("&&Co &Print");
    EXPECT_EQ(f.button->accessKey(), "p");
    // The position counts from 1 in the text as displayed, "&Co Print", where the doubled
    // ampersand has become one character. The 0 further down stands for a caption without an
    // access key.
    EXPECT_EQ(f.button->captionLayout().AccessKeyPos, 5);
    f.button->setCaption("Plain");
    EXPECT_EQ(f.button->accessKey(), "");
    EXPECT_EQ(f.button->captionLayout().AccessKeyPos, 0);
}

TEST(TarnixButtonCaption, DisabledIconTakesTheDisabledBackground)
{
    ButtonFixture f;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x)
            picture.setPixel(x, y, qRgb(200, 0, 0));
    // The picture becomes number 5 of the list, the index chosen below.
    f.images->addImage(picture, "dot");
    f.button->resize(120, 40);
    f.button->setBackColor(ColorRefs::rgb(120, 150, 200));
    f.button->setButtonType(3);
    f.button->setImageListName("ImageList1");
    f.button->setImageListIcon("5");
    ASSERT_TRUE(f.button->IconLoaded());
    f.form.show();
    const ColorRef base = ShadeColor(f.button->palette().Face, 48, true);
    const QRgb disabledFace = ColorRefs::toQRgb(ShadeColor(base, -24, true));
    const QImage &icon = f.button->disabledIcon();
    ASSERT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.pixel(0, 0), disabledFace);
    EXPECT_EQ(icon.pixel(15, 15), disabledFace);
    EXPECT_NE(icon.pixel(8, 8), disabledFace); // the picture itself, greyed
}

/*
 * Checks the button's properties: their defaults, which setters work in design mode and in run
 * mode, what they reset and report, and how they are saved and restored. ButtonFixture supplies a
 * host, an image list and two recorders, keys for the property names notified and boxes for the
 * messages shown. A setter's effect is therefore checked on three sides: the stored value, the
 * notifications and the messages. The last tests cover drawing, where shape and caption layout are
 * worked out only once the button is first shown.
 */
#include "controls/button/ButtonFixture.h"
#include "controls/button/GraphicsMode.h"
#include "controls/button/SystemColors.h"
#include "controls/PropertyBag.h"

#include <gtest/gtest.h>

namespace {

const ColorRef grey = ColorRefs::rgb(192, 192, 192);

} // namespace

TEST(TarnixButtonProperties, NewInstanceDefaults)
{
    ButtonFixture f;
    TarnixButton &b = *f.button;
    EXPECT_EQ(b.ButtonType(), 2);
    EXPECT_EQ(b.ButtonStyle(), 0);
    EXPECT_EQ(b.ColorScheme(), 1);
    EXPECT_EQ(b.Alignment(), 1);
    EXPECT_EQ(b.IconSize(), 2);
    EXPECT_TRUE(b.ShowFocus());
    EXPECT_TRUE(b.Enabled());
    EXPECT_EQ(b.Caption(), "TarnixButton1");
    EXPECT_EQ(b.Font().family(), "Times New Roman");
    EXPECT_EQ(b.ImageListName(), "(None)");
    EXPECT_EQ(b.ImageListIcon(), "(None)");
    EXPECT_EQ(b.GraphicsMode(), DefaultGraphicsMode());
    EXPECT_EQ(b.CaptionStyle(), 0);
    EXPECT_EQ(b.MouseOver(), 0);
    EXPECT_EQ(b.BackColor(), SystemColors::color(SystemColors::ButtonFace));
    EXPECT_EQ(b.EmbossEngraveMid(), grey);
    EXPECT_EQ(b.EmbossEngraveShadow(), ColorRefs::rgb(255, 255, 255));
    // Setting up a new button must not count as a change by the user, so no property has been
    // notified yet.
    EXPECT_TRUE(f.keys.isEmpty());
}

TEST(TarnixButtonProperties, DescriptionsKeepTheirTrailingBlanks)
{
    EXPECT_EQ(TarnixButton::description("MouseOver"),
              "Font color when mouse hovers over a button. CustomColor Scheme must be applied. ");
    EXPECT_EQ(TarnixButton::description("ImageListIcon"),
              "Icon index number or Key name. Key names are case-sensitive. ");
    EXPECT_EQ(TarnixButton::description("ImageListName"),
              "ImageList control name if button icon is used.  Read-only at runtime");
    EXPECT_EQ(TarnixButton::description("ButtonStyle"), "");
}

TEST(TarnixButtonProperties, DesignOnlySettersIgnoredInRunMode)
{
    // Each value set differs from what a new button holds, such as type 5 against the default 2,
    // so a setter that took effect would show. The two rows "under System" rely on the default
    // scheme 1; under the custom scheme 2 the back colour can be changed at run time.
    struct Case {
        const char *name;
        std::function<void(TarnixButton &)> set;
        // Returns an int so that one table can hold numbers, flags and colours alike. The image
        // list name is reduced to whether it is still "(None)".
        std::function<int(TarnixButton &)> get;
    } cases[] = {
        {"ButtonType", [](TarnixButton &b) { b.setButtonType(5); }, [](TarnixButton &b) { return b.ButtonType(); }},
        {"ButtonStyle", [](TarnixButton &b) { b.setButtonStyle(2); }, [](TarnixButton &b) { return b.ButtonStyle(); }},
        {"ColorScheme", [](TarnixButton &b) { b.setColorScheme(3); }, [](TarnixButton &b) { return b.ColorScheme(); }},
        {"Alignment", [](TarnixButton &b) { b.setAlignment(0); }, [](TarnixButton &b) { return b.Alignment(); }},
        {"CaptionOrientation", [](TarnixButton &b) { b.setCaptionOrientation(1); },
         [](TarnixButton &b) { return b.CaptionOrientation(); }},
        {"IconAlignmentValue", [](TarnixButton &b) { b.setIconAlignmentValue(1); },
         [](TarnixButton &b) { return b.IconAlignmentValue(); }},
        {"IconSize", [](TarnixButton &b) { b.setIconSize(4); }, [](TarnixButton &b) { return b.IconSize(); }},
        {"ShowFocus", [](TarnixButton &b) { b.setShowFocus(false); },
         [](TarnixButton &b) { return int(b.ShowFocus()); }},
        {"ImageListName", [](TarnixButton &b) { b.setImageListName("ImageList1"); },
         [](TarnixButton &b) { return int(b.ImageListName() == "(None)"); }},
        {"BackColor under System", [](TarnixButton &b) { b.setBackColor(123); },
         [](TarnixButton &b) { return b.BackColor(); }},
        {"CaptionStyle under System", [](TarnixButton &b) { b.setCaptionStyle(1); },
         [](TarnixButton &b) { return b.CaptionStyle(); }},
    };
    for (const Case &c : cases) {
        // A fresh fixture for each row keeps one setter's effects, notifications and messages out
        // of the next.
        ButtonFixture f;
        f.runMode();
        const int before = c.get(*f.button);
        c.set(*f.button);
        EXPECT_EQ(c.get(*f.button), before) << c.name;
        EXPECT_TRUE(f.keys.isEmpty()) << c.name;
        EXPECT_TRUE(f.boxes.shown.isEmpty()) << c.name;
    }
}

// A button that code builds (a form compiled by uic) has no host: until it is first shown its
// setters work as when a form is read; from then on it is a button of a finished program.
TEST(TarnixButtonProperties, CodeBuildsTheFormThenTheButtonRuns)
{
    QWidget form;
    auto *b = new TarnixButton(&form);
    EXPECT_EQ(b->ButtonType(), 2);
    EXPECT_EQ(b->ColorScheme(), 1);
    EXPECT_TRUE(b->Enabled());
    b->setButtonType(TarnixButton::Gradient);
    // A colour setter also moves the scheme from 1 to 2, just as it does for a button with a host.
    b->setForeColor(QColor(10, 20, 30));
    EXPECT_EQ(b->ButtonType(), 3);
    EXPECT_EQ(b->ColorScheme(), 2);
    EXPECT_EQ(b->ForeColor(), ColorRefs::rgb(10, 20, 30));

    form.show();
    // The form has been shown, so the button now counts as running and the type stays at 3.
    b->setButtonType(TarnixButton::Rounded);
    EXPECT_EQ(b->ButtonType(), 3);
    EXPECT_EQ(b->userMode(), UserMode::RunMode);
}

TEST(TarnixButtonProperties, IconSizeIsBounded)
{
    ButtonFixture f;
    f.button->setImageListName("ImageList1");
    f.button->setImageListIcon("1");
    // The size counts in steps of 8 pixels: the default 2 gives a 16-pixel icon, and 3000 would
    // give one 24000 pixels wide. The setter limits the value instead of refusing it.
    f.button->setIconSize(3000);
    EXPECT_EQ(f.button->IconSize(), TarnixButton::MaxIconSize);
    EXPECT_EQ(f.button->disabledIcon().width(), TarnixButton::MaxIconSize * 8);
}

TEST(TarnixButtonProperties, RunModeSettersThatWork)
{
    ButtonFixture f;
    f.runMode();
    TarnixButton &b = *f.button;
    b.setCaption("&Go");
    EXPECT_EQ(b.Caption(), "&Go");
    // The property has to reach Qt's own enabled flag too, so both getters are checked.
    b.setEnabledProperty(false);
    EXPECT_FALSE(b.Enabled());
    EXPECT_FALSE(b.isEnabled());
    EXPECT_TRUE(f.keys.isEmpty()); // nothing is notified while running
}

TEST(TarnixButtonProperties, CustomColoursChangeTheFaceAtOnceInRunMode)
{
    ButtonFixture f;
    // The scheme has to be chosen before run mode starts, because its setter is ignored
    // afterwards.
    f.button->setColorScheme(2);
    f.runMode();
    f.button->setBackColor(grey);
    EXPECT_EQ(f.button->BackColor(), grey);
    EXPECT_EQ(f.button->palette().Face, grey);
    // The shadow is worked out again from the new face and lies 64 lower in each channel: 192 - 64
    // = 128.
    EXPECT_EQ(f.button->palette().Shadow, ColorRefs::rgb(128, 128, 128));
}

TEST(TarnixButtonProperties, ColourSettersSwitchToCustomAndNotifyInOrder)
{
    // From the default scheme, each of these setters first reports the scheme, COLTYPE, then the
    // colours reset along with it, and its own key last. ColorScheme is the exception, as COLTYPE
    // is its own key and so comes first. The lists are compared in order, so swapping two
    // notifications fails.
    struct Case {
        const char *name;
        std::function<void(TarnixButton &)> set;
        QStringList keys;
    } cases[] = {
        {"ForeColor", [](TarnixButton &b) { b.setForeColor(1); }, {"COLTYPE", "BCOL", "FCOLO", "FCOL"}},
        {"BackColor", [](TarnixButton &b) { b.setBackColor(1); }, {"COLTYPE", "FCOL", "FCOLO", "BCOL"}},
        {"MouseOver", [](TarnixButton &b) { b.setMouseOver(1); }, {"COLTYPE", "BCOL", "FCOL", "FCOLO"}},
        {"EmbossEngraveShadow", [](TarnixButton &b) { b.setEmbossEngraveShadow(1); },
         {"COLTYPE", "FCOL", "FCOLO", "BCOL", "EMBOSSM", "EMBOSSS"}},
        {"EmbossEngraveMid", [](TarnixButton &b) { b.setEmbossEngraveMid(1); },
         {"COLTYPE", "FCOL", "FCOLO", "BCOL", "EMBOSSS", "EMBOSSM"}},
        {"CaptionStyle", [](TarnixButton &b) { b.setCaptionStyle(1); },
         {"COLTYPE", "BCOL", "FCOL", "FCOLO", "EMBOSSM", "EMBOSSS", "STYLE"}},
        {"ColorScheme", [](TarnixButton &b) { b.setColorScheme(3); },
         {"COLTYPE", "BCOL", "FCOL", "FCOLO", "EMBOSSM", "EMBOSSS"}},
    };
    for (const Case &c : cases) {
        ButtonFixture f;
        c.set(*f.button);
        EXPECT_EQ(f.keys, c.keys) << c.name;
    }
    ButtonFixture f;
    f.button->setForeColor(1);
    EXPECT_EQ(f.button->ColorScheme(), 2);
    // Drops the keys reported by the switch to Custom, so that only the second setter's
    // notification is left to compare.
    f.keys.clear();
    f.button->setForeColor(2); // already Custom: only its own key
    EXPECT_EQ(f.keys, QStringList{"FCOL"});
}

TEST(TarnixButtonProperties, SchemeAndStyleResetDependentProperties)
{
    ButtonFixture f;
    TarnixButton &b = *f.button;
    b.setCaptionStyle(3);
    EXPECT_EQ(b.CaptionStyle(), 3);
    // Choosing a scheme by hand puts the caption style back to 0 and replaces the colours with
    // that scheme's own, so a style or colour has to be set after the scheme.
    b.setColorScheme(3);
    EXPECT_EQ(b.CaptionStyle(), 0);
    EXPECT_EQ(b.BackColor(), grey);
    EXPECT_EQ(b.ForeColor(), 0);

    b.setCaptionOrientation(2);
    f.keys.clear();
    // Moving to style 1 resets the orientation and reports it before the style itself. The reset
    // happens at the moment of the change: an orientation set later is kept, and going back to
    // style 0 leaves it alone.
    b.setButtonStyle(1);
    EXPECT_EQ(b.CaptionOrientation(), 0);
    EXPECT_EQ(f.keys, (QStringList{"ORIENT", "BSTYLE"}));
    b.setCaptionOrientation(1); // accepted afterwards
    EXPECT_EQ(b.CaptionOrientation(), 1);
    f.keys.clear();
    b.setButtonStyle(0);
    EXPECT_EQ(b.CaptionOrientation(), 1);
    EXPECT_EQ(f.keys, QStringList{"BSTYLE"});
}

TEST(TarnixButtonProperties, SystemColourReferenceIsStoredAsItsCurrentValue)
{
    ButtonFixture f;
    // The high bit marks a reference to a system colour rather than an RGB value, and the low byte
    // is its index: 0x0F = 15. The setter looks the colour up at once, so the getter returns the
    // colour and not the reference.
    const ColorRef buttonFaceRef = static_cast<ColorRef>(0x8000000F);
    f.button->setBackColor(buttonFaceRef);
    EXPECT_EQ(f.button->BackColor(), SystemColors::color(15));
}

TEST(TarnixButtonProperties, GraphicsModeWarnsForExplicitModes)
{
    ButtonFixture f;
    f.button->setGraphicsMode(1);
    EXPECT_EQ(f.button->GraphicsMode(), 1);
    ASSERT_EQ(f.boxes.shown.size(), 1);
    EXPECT_EQ(f.boxes.shown[0].text,
              "Caution: Using non-default may cause buttons to not display properly on other operating systems.");
    EXPECT_EQ(f.boxes.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(f.boxes.shown[0].title, "");
    // An invalid mode falls back to the default without a warning, so the number of boxes stays at
    // 1.
    f.button->setGraphicsMode(-5);
    EXPECT_EQ(f.button->GraphicsMode(), DefaultGraphicsMode());
    EXPECT_EQ(f.boxes.shown.size(), 1);
}

TEST(GraphicsMode, VersionTable)
{
    // Only 2.4.0 and 2.3.51 get a mode other than 0. The row 1.4.10 shows that the first number
    // counts as well: it shares the 4 with 2.4.0 and still gets 0. An unknown version also gives
    // 0.
    struct Case {
        std::optional<OsVersion> version;
        int mode;
    } cases[] = {
        {OsVersion{2, 4, 0}, 1}, {OsVersion{2, 3, 51}, 2}, {OsVersion{2, 5, 1}, 0},
        {OsVersion{1, 4, 10}, 0}, {OsVersion{2, 6, 1}, 0}, {std::nullopt, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GraphicsMode::modeForVersion(c.version), c.mode)
            << (c.version ? GraphicsMode::versionText(*c.version).toStdString() : "unknown");
}

// Zero and an unknown key quietly become "(None)", while a number past the end of the list, here
// 5, also shows a message.
TEST(TarnixButtonProperties, ImageListIcon)
{
    struct Case {
        const char *icon;
        bool loaded;
        const char *stored;
        bool message;
    } cases[] = {
        {"3", true, "3", false},
        {"0", false, "(None)", false},
        {"abc", false, "(None)", false},
        {"5", false, "(None)", true},
    };
    for (const Case &c : cases) {
        ButtonFixture f;
        // The name is matched without regard to case.
        f.button->setImageListName("imagelist1");
        EXPECT_EQ(f.button->ImageListName(), "ImageList1"); // the form's spelling
        // Moves the size away from its default 2, so that the reset after a failed number can be
        // seen below.
        f.button->setIconSize(3);
        f.button->setImageListIcon(c.icon);
        EXPECT_EQ(f.button->IconLoaded(), c.loaded) << c.icon;
        EXPECT_EQ(f.button->ImageListIcon(), c.stored) << c.icon;
        if (c.message) {
            ASSERT_EQ(f.boxes.shown.size(), 1) << c.icon;
            EXPECT_EQ(f.boxes.shown[0].text, "First provide a valid Image List name");
            EXPECT_EQ(f.boxes.shown[0].title, "Invalid Image List Control");
            EXPECT_EQ(f.button->IconSize(), 2);
        } else {
            EXPECT_TRUE(f.boxes.shown.isEmpty()) << c.icon;
        }
    }
}

TEST(TarnixButtonProperties, ImageListFailures)
{
    ButtonFixture f;
    // No image list has been named yet, so the icon is refused with a message of its own.
    f.button->setImageListIcon("1");
    ASSERT_EQ(f.boxes.shown.size(), 1);
    EXPECT_EQ(f.boxes.shown[0].title, "Image List Undefined");
    f.button->setImageListName("NoSuchList");
    ASSERT_EQ(f.boxes.shown.size(), 2);
    EXPECT_EQ(f.boxes.shown[1].text, "Please provide a valid Image List name");
    EXPECT_EQ(f.boxes.shown[1].title, "Invalid Control Name");
    EXPECT_EQ(f.button->ImageListName(), "(None)");

    // The list can still be found by name but cannot supply pictures. The error therefore appears
    // only when an icon is chosen, not when the name is set.
    f.images->setAvailable(false);
    f.button->setImageListName("ImageList1");
    // The recorder keeps the earlier boxes, so the count must stay at 2 here and each new message
    // is read at the next index.
    ASSERT_EQ(f.boxes.shown.size(), 2); // the name itself is fine
    f.button->setImageListIcon("2");
    ASSERT_EQ(f.boxes.shown.size(), 3);
    EXPECT_TRUE(f.boxes.shown[2].text.startsWith("Your ImageList control must be at the Front"));
    EXPECT_TRUE(f.boxes.shown[2].text.contains("buttons.\r\n\r\nRight click"));
    EXPECT_EQ(f.boxes.shown[2].icon, MessageIcon::Warning);
}

TEST(TarnixButtonPersistence, WritesAllKeysInOrderAndReadsThemBack)
{
    ButtonFixture f;
    TarnixButton &b = *f.button;
    b.setButtonType(3);
    b.setButtonStyle(2);
    // The first colour setter switches to the custom scheme and resets the other colours. The ones
    // that follow find the scheme already custom, so all the values set here last until they are
    // written.
    b.setBackColor(ColorRefs::rgb(10, 20, 30));
    b.setForeColor(ColorRefs::rgb(40, 50, 60));
    b.setMouseOver(ColorRefs::rgb(70, 80, 90));
    b.setEmbossEngraveMid(ColorRefs::rgb(1, 2, 3));
    b.setEmbossEngraveShadow(ColorRefs::rgb(4, 5, 6));
    b.setCaptionStyle(2);
    b.setCaption("&Save && close");
    b.setAlignment(2);
    b.setImageListName("ImageList1");
    b.setImageListIcon("2");
    b.setIconAlignmentValue(1);
    b.setIconSize(3);
    b.setShowFocus(false);
    b.setGraphicsMode(2);
    b.setMousePointer(11);
    QFont font("DejaVu Sans", 11);
    font.setItalic(true);
    b.setFontProperty(font);

    PropertyBag bag;
    b.writeProperties(bag);
    // The key names and their order are the saved format. Renaming a key would make the button
    // miss that value in forms saved earlier.
    EXPECT_EQ(bag.keys(), (QStringList{"BTYPE", "TX", "ENAB", "FONT", "COLTYPE", "BCOL", "FCOL", "FCOLO", "EMBOSSM",
                                       "EMBOSSS", "MPTR", "MICON", "ALIGN", "IMGLST", "IMGICON", "ICONAlign", "ORIENT",
                                       "STYLE", "IconSize", "SHOWF", "BSTYLE", "GMODE"}));

    ButtonFixture g;
    // Reading has to restore every property even in run mode, where the setters of many of them do
    // nothing.
    g.runMode();
    g.button->readProperties(bag);
    PropertyBag again;
    g.button->writeProperties(again);
    // Writing the restored button out again and comparing the bags covers every key at once; the
    // checks below confirm what the getters return.
    EXPECT_EQ(again, bag);
    TarnixButton &r = *g.button;
    EXPECT_EQ(r.ButtonType(), 3);
    EXPECT_EQ(r.ButtonStyle(), 2);
    EXPECT_EQ(r.ColorScheme(), 2);
    EXPECT_EQ(r.BackColor(), ColorRefs::rgb(10, 20, 30));
    EXPECT_EQ(r.EmbossEngraveMid(), ColorRefs::rgb(1, 2, 3));
    EXPECT_EQ(r.CaptionStyle(), 2);
    EXPECT_EQ(r.Caption(), "&Save && close");
    // The access key has no entry in the bag, so reading must work it out again from the caption.
    EXPECT_EQ(r.accessKey(), "s");
    EXPECT_EQ(r.ImageListIcon(), "2");
    EXPECT_TRUE(r.IconLoaded());
    EXPECT_EQ(r.IconSize(), 3);
    EXPECT_FALSE(r.ShowFocus());
    EXPECT_EQ(r.GraphicsMode(), 2);
    EXPECT_EQ(r.MousePointer(), 11);
    EXPECT_EQ(r.Font().family(), "DejaVu Sans");
    EXPECT_TRUE(r.Font().italic());
    // The setter warns about an explicit graphics mode such as the 2 stored here; reading the same
    // value must stay silent.
    EXPECT_TRUE(g.boxes.shown.isEmpty());
}

TEST(TarnixButtonPersistence, KeysAreHonouredWhenReadBack)
{
    ButtonFixture f;
    PropertyBag bag;
    bag.writeProperty("IMGLST", "ImageList1");
    // The icon is named by its key in the list instead of by a number, and the property keeps that
    // spelling.
    bag.writeProperty("IMGICON", "img3");
    f.button->readProperties(bag);
    EXPECT_TRUE(f.button->IconLoaded());
    EXPECT_EQ(f.button->ImageListIcon(), "img3");
}

TEST(TarnixButtonPersistence, ReadingIntoAShownButtonRedrawsIt)
{
    ButtonFixture f;
    f.button->resize(90, 30);
    f.form.show();
    ASSERT_EQ(f.button->captionLayout().Lines.size(), 1);
    // Taken while the button still shows its default caption and type, to prove at the end that
    // reading changed the visible picture.
    const QImage before = f.button->grab().toImage();
    PropertyBag bag;
    bag.writeProperty("TX", "Save");
    bag.writeProperty("BTYPE", 1);
    f.button->readProperties(bag);
    ASSERT_EQ(f.button->captionLayout().Lines.size(), 1);
    EXPECT_EQ(f.button->captionLayout().Lines[0].Text, "Save");
    // Type 1 has an outline of its own, so the mask must be rebuilt along with the caption;
    // otherwise the button would keep the old type's shape.
    EXPECT_EQ(f.button->mask(), f.button->BuildRegion());
    EXPECT_NE(f.button->grab().toImage(), before);
}

TEST(TarnixButtonPersistence, EmptyBagGivesDefaults)
{
    ButtonFixture f;
    // Without a stored caption the button falls back to its object name, which is changed here to
    // tell it from the fixture's usual "TarnixButton1".
    f.button->setObjectName("cmdOk");
    PropertyBag bag;
    f.button->readProperties(bag);
    TarnixButton &b = *f.button;
    EXPECT_EQ(b.ButtonType(), 2);
    EXPECT_EQ(b.ColorScheme(), 1);
    EXPECT_EQ(b.Caption(), "cmdOk");
    EXPECT_EQ(b.EmbossEngraveMid(), grey); // the closing SetColors overrides the BackColor default
    EXPECT_EQ(b.EmbossEngraveShadow(), ColorRefs::rgb(255, 255, 255));
    EXPECT_EQ(b.ImageListName(), "(None)");
    EXPECT_EQ(b.GraphicsMode(), DefaultGraphicsMode());
    EXPECT_TRUE(b.Enabled());
    EXPECT_TRUE(b.ShowFocus());
}

TEST(TarnixButtonPaint, DrawButtonAsDisabledImageRestoresTheState)
{
    ButtonFixture f;
    f.runMode();
    f.button->show();
    f.button->setFocus();
    f.button->setImageListName("x"); // ignored in RunMode
    const int state = f.button->VisualState();
    // Drawing the disabled picture needs the disabled look for a moment. The visual state and the
    // enabled flag must both be back when the call returns.
    f.button->DrawButton(true);
    EXPECT_EQ(f.button->VisualState(), state);
    EXPECT_TRUE(f.button->Enabled());
}

TEST(TarnixButtonPaint, ShapeAndLayoutWaitForTheFirstShow)
{
    ButtonFixture f;
    f.button->setButtonType(1); // runs the resize handling, which waits for the first show
    f.button->resize(80, 30);
    EXPECT_FALSE(f.button->IsShown());
    // An empty mask means that Qt does not clip the widget, so until the first show the button has
    // no shape of its own.
    EXPECT_TRUE(f.button->mask().isEmpty());
    EXPECT_EQ(f.button->captionLayout().Lines.size(), 0);
    f.form.show();
    EXPECT_TRUE(f.button->IsShown());
    EXPECT_EQ(f.button->mask(), f.button->BuildRegion());
    // The corner pixel lies outside the outline of type 1, which proves that the mask really cuts
    // the rectangle.
    EXPECT_FALSE(f.button->mask().contains(QPoint(0, 0)));
    ASSERT_EQ(f.button->captionLayout().Lines.size(), 1);
    EXPECT_EQ(f.button->captionLayout().Lines[0].Text, "TarnixButton1");
}

// The published help texts, a new instance's defaults and the stored keys.
#include "controls/button/TarnixButton.h"

#include "controls/button/GraphicsMode.h"
#include "controls/button/SystemColors.h"
#include "controls/PropertyBag.h"

#include <QHash>

#include <algorithm>

// Looks a text up by published property name, not by stored key; case matters and an unknown name
// gives an empty string. The table is built on the first call and kept.
QString TarnixButton::description(const QString &property)
{
    static const QHash<QString, QString> texts = {
        {"ButtonType", "One of several button types. Read-only at runtime"},
        {"ColorScheme", "Most colors are ignored unless Custom ColorScheme is applied. Read-only at runtime"},
        {"BackColor", "Not applicable unless Custom ColorScheme is applied."},
        {"ForeColor", "Color of button caption font."},
        {"MouseOver", "Font color when mouse hovers over a button. CustomColor Scheme must be applied. "},
        {"EmbossEngraveShadow", "The shadow color used when embossing, engraving or shadowing button caption."},
        {"EmbossEngraveMid",
         "Middle color between fore color and EmbossEngrave Shadow color. Not used with Shadow caption style."},
        {"CaptionStyle", "Engraved, Embossed, Shadowed or Plain. Applicable when ColorScheme is Custom Colors."},
        {"Caption", "Button Caption"},
        {"CaptionOrientation", "Changes text between horizontal and veritcal display. Read-only at runtime"},
        {"Alignment", "Alignment of caption within the button. Read-only at runtime"},
        {"Font", "Button caption font"},
        {"Enabled", "Returns/set value to determine whether button can interact with user-generated events."},
        {"ShowFocus",
         "When button has focus, display an inner rectangle or highlight button. Style dependent upon button type."},
        {"ImageListName", "ImageList control name if button icon is used.  Read-only at runtime"},
        {"ImageListIcon", "Icon index number or Key name. Key names are case-sensitive. "},
        {"IconSize", "Icon size to display on button. Image list name and icon index must be provided."},
        {"IconAlignmentValue", "Icon left or right edge of caption. Read-only at runtime"},
        {"GraphicsMode", "Used to force vertical text to display."},
        {"MousePointer", "Sets a custom mouse pointer."},
        {"hWnd", "Button Window handle"},
        {"RefreshButton", "Redraws button"},
    };
    return texts.value(property);
}

// Translates a stored key to its published property name, or to an empty string if unknown. The
// spelling must match writeProperties and readProperties to the letter, mixed case included, as in
// "ICONAlign". Renaming a key would cut off values already stored under the old one.
QString TarnixButton::propertyOfKey(const QString &key)
{
    static const QHash<QString, QString> properties = {
        {"BTYPE", "ButtonType"}, {"BSTYLE", "ButtonStyle"}, {"TX", "Caption"}, {"ENAB", "Enabled"},
        {"FONT", "Font"}, {"COLTYPE", "ColorScheme"}, {"BCOL", "BackColor"}, {"FCOL", "ForeColor"},
        {"FCOLO", "MouseOver"}, {"EMBOSSM", "EmbossEngraveMid"}, {"EMBOSSS", "EmbossEngraveShadow"},
        {"MPTR", "MousePointer"}, {"MICON", "MouseIcon"}, {"ALIGN", "Alignment"}, {"IMGLST", "ImageListName"},
        {"IMGICON", "ImageListIcon"}, {"ICONAlign", "IconAlignmentValue"}, {"ORIENT", "CaptionOrientation"},
        {"STYLE", "CaptionStyle"}, {"IconSize", "IconSize"}, {"SHOWF", "ShowFocus"}, {"GMODE", "GraphicsMode"},
    };
    return properties.value(key);
}

// Sets up a new button that has no stored values. Everything derived comes last, as SetColors
// reads the scheme and colours, and MakeCaptionFont the text font and orientation, assigned above
// it.
void TarnixButton::initProperties()
{
    m_enabledFlag = true;
    // The name given by the host comes first; the object name serves when that is empty.
    m_caption = ambientDisplayName();
    if (m_caption.isEmpty())
        m_caption = objectName();
    QFont font = ambientFont();
    // Size and style follow the container's font, while the family is fixed.
    font.setFamily(QStringLiteral("Times New Roman"));
    QWidget::setFont(font);
    m_textFont = font;
    m_buttonType = 2;
    m_buttonStyle = 0;
    m_colorScheme = 1;
    m_colors.BackColor = SystemColors::color(SystemColors::ButtonFace);
    m_colors.ForeColor = SystemColors::color(SystemColors::ButtonText);
    m_alignment = 1;
    m_captionOrientation = 0;
    m_iconSize = 2;
    m_imageListName = QStringLiteral("(None)");
    m_imageListIcon = QStringLiteral("(None)");
    m_iconAlignment = 0;
    // A negative request leaves the choice to DefaultGraphicsMode(), and the effective mode holds
    // the answer. Keeping both lets the request be stored unchanged.
    m_requestedGraphicsMode = -1;
    m_effectiveGraphicsMode = DefaultGraphicsMode();
    m_showFocus = true;
    SetColors(false);
    // No layout yet: UserControl_Resize does it when the button is shown.
    MakeCaptionFont(false);
}

// Stores what was chosen, not what was derived from it: palette, caption font and layout are
// rebuilt by readProperties. The icon is stored as list name and image name, without its picture,
// so the list must be reachable again on loading.
void TarnixButton::writeProperties(PropertyBag &bag) const
{
    // An empty list name and "(None)" both mean no list, and the stored form uses the second.
    const QString listName = m_imageListName.isEmpty() ? QStringLiteral("(None)") : m_imageListName;
    bag.writeProperty("BTYPE", m_buttonType);
    bag.writeProperty("TX", m_caption);
    bag.writeProperty("ENAB", m_enabledFlag);
    bag.writeProperty("FONT", m_textFont);
    bag.writeProperty("COLTYPE", m_colorScheme);
    bag.writeProperty("BCOL", m_colors.BackColor);
    bag.writeProperty("FCOL", m_colors.ForeColor);
    bag.writeProperty("FCOLO", m_colors.MouseOver);
    bag.writeProperty("EMBOSSM", m_colors.EmbossEngraveMid);
    bag.writeProperty("EMBOSSS", m_colors.EmbossEngraveShadow);
    bag.writeProperty("MPTR", m_mousePointer);
    // A button without its own mouse picture stores an invalid QVariant instead of an empty
    // picture.
    bag.writeProperty("MICON", m_mouseIcon.isNull() ? QVariant() : QVariant(m_mouseIcon));
    bag.writeProperty("ALIGN", m_alignment);
    bag.writeProperty("IMGLST", listName);
    bag.writeProperty("IMGICON", ImageListIcon());
    bag.writeProperty("ICONAlign", m_iconAlignment);
    bag.writeProperty("ORIENT", m_captionOrientation);
    bag.writeProperty("STYLE", m_captionStyle);
    bag.writeProperty("IconSize", m_iconSize);
    bag.writeProperty("SHOWF", m_showFocus);
    bag.writeProperty("BSTYLE", m_buttonStyle);
    // The request is stored, not the effective mode, so a value of -1 is resolved afresh on each
    // load.
    bag.writeProperty("GMODE", m_requestedGraphicsMode);
}

// Reads the plain values first and then rebuilds what depends on them. The defaults given here
// apply to keys the bag lacks, and a new stored property needs a line here, in writeProperties and
// in propertyOfKey.
void TarnixButton::readProperties(const PropertyBag &bag)
{
    m_buttonType = bag.readInt("BTYPE", 2);
    m_buttonStyle = bag.readInt("BSTYLE", 0);
    m_caption = bag.readString("TX", objectName());
    m_enabledFlag = bag.readBool("ENAB", true);
    m_textFont = bag.readFont("FONT", QWidget::font());
    m_colorScheme = bag.readInt("COLTYPE", 1);
    m_colors.BackColor = bag.readInt("BCOL", SystemColors::color(SystemColors::ButtonFace));
    m_colors.ForeColor = bag.readInt("FCOL", SystemColors::color(SystemColors::ButtonText));
    m_colors.MouseOver = bag.readInt("FCOLO", SystemColors::color(SystemColors::ButtonText));
    // The default is the background just read, so BCOL has to be read before this line.
    m_colors.EmbossEngraveMid = bag.readInt("EMBOSSM", m_colors.BackColor);
    m_colors.EmbossEngraveShadow = bag.readInt("EMBOSSS", SystemColors::color(SystemColors::ButtonHighlight));
    m_mousePointer = static_cast<qint16>(bag.readInt("MPTR", 0));
    m_mouseIcon = bag.readPicture("MICON");
    // Called once both the pointer number and the picture are in place.
    applyMousePointer();
    m_alignment = bag.readInt("ALIGN", 1);
    m_imageListIcon = bag.readString("IMGICON", QStringLiteral("(None)"));
    m_iconAlignment = bag.readInt("ICONAlign", 0);
    m_imageListName = bag.readString("IMGLST", QStringLiteral("(None)"));
    m_captionStyle = bag.readInt("STYLE", 0);
    m_captionOrientation = bag.readInt("ORIENT", 0);
    // Sizes above MaxIconSize are cut down to it; smaller values pass unchanged.
    m_iconSize = std::min(bag.readInt("IconSize", 2), MaxIconSize);
    m_requestedGraphicsMode = bag.readInt("GMODE", DefaultGraphicsMode());
    // With a stored -1 the default mode is used while the request stays -1; a stored 0 or more is
    // taken as it is.
    m_effectiveGraphicsMode = m_requestedGraphicsMode < 0 ? DefaultGraphicsMode() : m_requestedGraphicsMode;
    m_showFocus = bag.readBool("SHOWF", true);

    // Qt keeps its own enabled state and font, so both are passed on. A widget disabled in Qt gets
    // no mouse or key input.
    QWidget::setEnabled(m_enabledFlag);
    QWidget::setFont(m_textFont);
    // Follows the reading of the caption, since it grabs the shortcut from it and releases the one
    // of the former caption.
    ParseAccessKey();
    // Needs the list name, icon name and size read above. A failed lookup puts size and icon name
    // back to 2 and "(None)", so reading them after this call would undo that.
    LoadIcon(false);
    // The palette must be ready before UserControl_Resize, because BuildDisabledIcon fills its
    // background with the face colour.
    SetColors(false);
    MakeCaptionFont(false);
    // A form may be read into buttons already on screen: their outline, caption
    // and picture follow the values just read (before the first show this waits).
    UserControl_Resize();
}

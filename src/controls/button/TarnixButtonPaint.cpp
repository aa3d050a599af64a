// Palette, shape, faces, caption font and layout, and the icon of the button.
#include "controls/button/TarnixButton.h"

#include "controls/button/ButtonShape.h"
#include "controls/button/CaptionPainter.h"
#include "controls/button/QtTextMeasurer.h"
#include "controls/ImageList.h"
#include "controls/MessageBoxes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace {

// Marks an absent list or icon. LoadIcon returns early on it and also writes it back after a
// failed lookup.
const QString None = QStringLiteral("(None)");

// The raster always matches the widget; a new size starts a blank raster.
// A shape built for another size is not applied.
void matchSize(RasterSurface &surface, int w, int h, const QRegion &shape, const QSize &shapeSize)
{
    if (surface.width() == w && surface.height() == h && !surface.image().isNull())
        return;
    surface.resize(w, h);
    if (shapeSize == QSize(w, h))
        surface.setShape(shape);
}

} // namespace

// A button without a parent answers with its own colours. The roles are the container's own, so a
// parent that paints itself with a role other than the window colour is matched too.
ContainerColors TarnixButton::containerColors() const
{
    const QWidget *container = parentWidget() ? parentWidget() : this;
    const QPalette &pal = container->palette();
    return ContainerColors{ColorRefs::fromQRgb(pal.color(container->backgroundRole()).rgb()),
                           ColorRefs::fromQRgb(pal.color(container->foregroundRole()).rgb())};
}

// m_lastContainer is renewed together with the palette, so eventFilter compares later changes with
// the colours this palette was built from. The leading :: selects the free function over this
// method.
void TarnixButton::SetColors(bool updateProperties)
{
    m_lastContainer = containerColors();
    m_palette = ::SetColors(m_colorScheme, m_colors, updateProperties, m_lastContainer);
}

// Stores nothing itself: UserControl_Resize keeps the result together with its size, which lets
// matchSize tell whether the shape still fits.
QRegion TarnixButton::BuildRegion() const
{
    return ButtonShape::BuildRegion(m_buttonType, m_buttonStyle, width(), height());
}

// Also marks the button as shown, so from the first redraw on UserControl_Resize does its work.
void TarnixButton::RefreshButton()
{
    m_isShown = true;
    DrawButton(false);
    update();
}

// Paints the current state into the raster, which paintEvent later copies to the screen. For the
// disabled picture the two state members are changed for the length of the paint, because
// drawCaption reads the members and not the FaceState passed to the faces.
void TarnixButton::DrawButton(bool drawAsDisabledImage)
{
    matchSize(m_surface, width(), height(), m_shape, m_shapeSize);
    const int savedState = m_visualState;
    const bool savedEnabled = m_enabledFlag;
    if (drawAsDisabledImage) {
        m_visualState = DisabledImage;
        m_enabledFlag = false;
    }
    FaceState state;
    state.width = width();
    state.height = height();
    state.buttonType = m_buttonType;
    state.buttonStyle = m_buttonStyle;
    state.visualState = m_visualState;
    state.enabled = m_enabledFlag;
    state.hasFocus = m_hasFocus;
    state.showFocus = m_showFocus;
    state.drawAsDisabledImage = drawAsDisabledImage;
    state.focusRect = m_layout.FocusRect;
    ButtonFaces faces(m_surface, m_palette, state,
                      [this](ColorRef t, ColorRef lower, ColorRef upper) { drawCaption(t, lower, upper); });
    faces.paint();
    update();
    if (drawAsDisabledImage) {
        m_visualState = savedState;
        m_enabledFlag = savedEnabled;
    }
    // In design mode a pressed or hovering look does not outlast one drawing.
    if (designMode())
        m_visualState = Normal;
}

// Before MakeCaptionFont has run there is no derived font, and the plain text font serves. Layout
// and painting both ask here, so the text is measured in the font it is drawn with.
QFont TarnixButton::captionFont() const
{
    return m_captionFont ? *m_captionFont : m_textFont;
}

void TarnixButton::drawCaption(ColorRef text, ColorRef lower, ColorRef upper)
{
    CaptionPaintInput in;
    in.font = captionFont();
    in.orientation = m_captionOrientation;
    in.buttonType = m_buttonType;
    in.visualState = m_visualState;
    in.enabled = m_enabledFlag;
    in.captionStyle = m_captionStyle;
    in.embossShadow = m_colors.EmbossEngraveShadow;
    in.embossMid = m_colors.EmbossEngraveMid;
    in.paletteText = m_palette.Text;
    in.iconLoaded = m_iconLoaded;
    in.iconSize = m_iconSize;
    in.iconPicture = m_iconPicture;
    in.disabledIcon = m_picIcon;
    CaptionPainter::DrawCaption(m_surface, in, m_layout, text, lower, upper);
}

void TarnixButton::ParseAccessKey()
{
    const AccessKey key = CaptionLayout::ParseAccessKey(m_caption);
    // Cleared first, so that no underline of the previous caption survives when the new one has no
    // marker.
    m_layout.AccessKeyPos = 0;
    m_layout.UnderlineX = 0;
    m_layout.UnderlineY = 0;
    m_layout.UnderlineLength = 0;
    if (key.hasMarker)
        m_layout.AccessKeyPos = key.position;
    // A caption without a marker has no access key: an old key would click a
    // button whose caption no longer shows it.
    updateAccessKey(key.hasMarker ? key.key : QString());
}

void TarnixButton::updateAccessKey(const QString &key)
{
    m_accessKey = key;
    // The old grab goes before the new one is made, or the former key would stay bound to this
    // button. An id of 0 means nothing is grabbed, which event() relies on.
    if (m_shortcutId != 0) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    // For the key S this gives the sequence for "&S", normally Alt+S. If Qt returns an empty
    // sequence, nothing is grabbed.
    m_shortcutKey = key.isEmpty() ? QKeySequence() : QKeySequence::mnemonic(QStringLiteral("&") + key);
    if (!m_shortcutKey.isEmpty())
        m_shortcutId = grabShortcut(m_shortcutKey);
}

void TarnixButton::MakeCaptionFont(bool relayout)
{
    // The graphics mode has no counterpart in this renderer; it is kept only.
    m_captionFont.reset();

    const QString base = m_textFont.family();
    QString face = base;
    if (m_textFont.bold())
        face += QStringLiteral(" Bold");
    if (m_textFont.italic())
        face += QStringLiteral(" Italic");
    // The classic platform allows 31 characters in a face name. With a family of 24 characters, "
    // Bold Italic" is cut to " Bold I": the test for " Bold" below still succeeds, the one for "
    // Italic" does not.
    face = face.left(31);
    m_captionFaceName = face;

    const int dpi = logicalDpiY();
    // There are 1440 twips to the inch, and the whole number is kept: 96 dpi gives 15, 110 dpi
    // gives 13 rather than 13.09.
    const double twipsPerPixel = dpi > 0 ? std::floor(1440.0 / dpi) : 15.0;
    double points = m_textFont.pointSizeF();
    // Qt reports a point size of -1 for a font set in pixels, so it is worked out from those: 16
    // pixels at 96 dpi are 12 points.
    if (points <= 0)
        points = m_textFont.pixelSize() * 72.0 / (dpi > 0 ? dpi : 96);
    // A point is 20 twips, so 12 points at 96 dpi give 240 / 15 = 16, stored as -16. The minus
    // sign is the classic mark for character height without internal leading.
    m_captionFontHeight = -static_cast<int>(std::nearbyint(points * 20.0 / twipsPerPixel));

    // The full face name picks the bold or italic face of the family, as the
    // face name does on the classic platform; weight and slant follow from it.
    const QString suffixes = face.mid(base.size());
    QFont font(base);
    font.setBold(suffixes.contains(QLatin1String(" Bold")));
    font.setItalic(suffixes.contains(QLatin1String(" Italic")));
    font.setUnderline(m_textFont.underline());
    font.setStrikeOut(m_textFont.strikeOut());
    // Qt takes pixel sizes above zero only, so the sign is dropped and a height of 0 leaves the
    // default size.
    if (m_captionFontHeight != 0)
        font.setPixelSize(std::abs(m_captionFontHeight));
    m_captionFont = font;

    if (m_captionOrientation != 0) {
        // QFontInfo names the family actually matched, which may differ from the requested one
        // when that is not installed.
        const QString family = QFontInfo(font).family();
        if (!QFontDatabase::isSmoothlyScalable(family) && designMode())
            showMessage(QStringLiteral("Non-True Type fonts may not draw vertically"), MessageIcon::Information);
    }
    // Callers that lay out later pass false, as readProperties does before UserControl_Resize.
    if (relayout)
        LayoutCaption();
}

// Fills m_layout, from which DrawButton takes the focus rectangle and BuildDisabledIcon the icon
// position. Run it again after a change to the caption, font, size or icon, or those stay at their
// old places.
void TarnixButton::LayoutCaption()
{
    CaptionLayoutInput in;
    in.caption = m_caption;
    in.width = width();
    in.height = height();
    in.iconLoaded = m_iconLoaded;
    in.iconSize = m_iconSize;
    in.buttonStyle = m_buttonStyle;
    in.orientation = m_captionOrientation;
    in.alignment = m_alignment;
    in.iconAlignment = m_iconAlignment;
    CaptionLayout::LayoutCaption(in, QtTextMeasurer(captionFont()), m_layout);
}

// Fetches the picture by number or by key. The quiet flag silences the message about an invalid
// name, not the warning about an unavailable list.
void TarnixButton::LoadIcon(bool quiet)
{
    const QString listName = m_imageListName;
    if (listName.isEmpty() || listName == None || m_imageListIcon == None)
        return;

    auto *list = qobject_cast<ImageList *>(findFormControl(listName));
    ImageListLookup found;
    if (list) {
        bool numeric = false;
        const double value = m_imageListIcon.trimmed().toDouble(&numeric);
        // Text that reads as a number is taken as an index counted from 1, so a key such as "12"
        // is looked up as the twelfth image. Fractions are rounded: "2.6" asks for image 3.
        if (numeric) {
            const double idx = std::nearbyint(value);
            if (!list->isAvailable())
                found.status = ImageListStatus::NotAvailable;
            else if (idx >= 1 && idx <= list->count())
                found = list->image(static_cast<int>(idx));
        } else {
            found = list->image(m_imageListIcon);
            if (found.status == ImageListStatus::Ok && found.image.key.isEmpty())
                found.status = ImageListStatus::NoSuchImage;
        }
    }
    if (found.status == ImageListStatus::Ok) {
        m_iconLoaded = true;
        m_iconPicture = found.image.picture;
        return;
    }
    // Returns before the reset below, so the chosen icon name survives and a later call can try
    // again.
    if (found.status == ImageListStatus::NotAvailable) {
        showMessage(QStringLiteral("Your ImageList control must be at the Front of all objects, otherwise icons "
                                   "cannot be loaded into buttons.\r\n\r\nRight click on the ImageList and select "
                                   "Bring to Front after loading and then right click on form and select Update "
                                   "User Controls."),
                    MessageIcon::Warning);
        return;
    }
    // The name falls back to "(None)", which makes later calls return early until a new icon is
    // chosen.
    m_iconLoaded = false;
    m_iconSize = 2;
    m_imageListIcon = None;
    if (!quiet && designMode())
        showMessage(QStringLiteral("First provide a valid Image List name"), MessageIcon::Information,
                    QStringLiteral("Invalid Image List Control"));
}

// Builds m_picIcon in steps: the style's disabled version of the picture is drawn on the raster,
// scaled into the icon, and its background matched to the disabled button. The button's own raster
// is the work area, so its previous face is lost and callers must redraw.
void TarnixButton::BuildDisabledIcon()
{
    if (!m_iconLoaded)
        return;
    matchSize(m_surface, width(), height(), m_shape, m_shapeSize);
    const int srcW = m_iconPicture.width();
    const int srcH = m_iconPicture.height();
    // Icon sizes count in steps of 8 pixels: size 2 is 16 pixels, size 4 is 32.
    const int px = m_iconSize * 8;
    const QRgb face = ColorRefs::toQRgb(m_palette.Face);
    m_surface.fill(0, 0, srcW, srcH, face);

    m_picIcon = QImage(std::max(px, 1), std::max(px, 1), QImage::Format_RGB32);
    m_picIcon.fill(face);

    if (!m_iconPicture.isNull() && !m_surface.image().isNull()) {
        QStyleOption option;
        option.initFrom(this);
        const QPixmap disabled = QApplication::style()->generatedIconPixmap(
            QIcon::Disabled, QPixmap::fromImage(m_iconPicture), &option);
        {
            QPainter painter(&m_surface.image());
            // An empty shape means nothing is cut away, whereas an empty clip region would hide
            // the whole picture.
            if (!m_surface.shape().isEmpty())
                painter.setClipRegion(m_surface.shape());
            painter.drawPixmap(0, 0, disabled);
        }
        QImage scratch = m_surface.image().copy(0, 0, srcW, srcH);
        // Corners cut from the window hold no button pixels: they count as face,
        // or they would show as dark specks in the icon.
        for (int y = 0; y < srcH; ++y)
            for (int x = 0; x < srcW; ++x)
                if (!m_surface.insideShape(x, y))
                    scratch.setPixel(x, y, face);
        QPainter painter(&m_picIcon);
        painter.drawImage(QRect(0, 0, px, px), scratch);
    }

    // Replaces the work picture with the disabled face, which has to be on the raster before the
    // loop reads its pixels.
    DrawButton(true);

    // The face-coloured background takes on the disabled button's own
    // background where the icon will sit (one pixel down and right).
    for (int x = 0; x < px; ++x) {
        for (int y = 0; y < px; ++y) {
            // Only the colour bits are compared, as alpha says nothing here. Icon pixels that
            // happen to have the face colour count as background too.
            if ((m_picIcon.pixel(x, y) & 0xffffff) != (face & 0xffffff))
                continue;
            // There may be no pixel at that place, in which case the face colour stays.
            const auto under = m_surface.pixelAt(m_layout.IconX + x + 1, m_layout.IconY + y + 1);
            if (under && *under != (face & 0xffffff))
                m_picIcon.setPixel(x, y, 0xff000000u | *under);
        }
    }
}

void TarnixButton::paintEvent(QPaintEvent *)
{
    // Redraws for a size change alone; a change of state has to go through DrawButton or
    // RefreshButton to become visible.
    if (m_surface.width() != width() || m_surface.height() != height())
        DrawButton(false);
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface.image());
}

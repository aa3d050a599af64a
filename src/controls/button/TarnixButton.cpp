/*
 * Stores the button's published properties and re-derives what depends on them. A setter typically
 * keeps the value, reports its key through notify and re-runs the steps it affects: SetColors for
 * colours, MakeCaptionFont or LayoutCaption for the text, LoadIcon and BuildDisabledIcon for the
 * picture. RefreshButton comes last, so that it draws from finished state. Design-only setters
 * return at once when runMode() holds, while colour and caption-style setters pass through
 * switchToCustom, which may change the scheme first.
 */
#include "controls/button/TarnixButton.h"

#include "controls/button/GraphicsMode.h"
#include "controls/button/SystemColors.h"
#include "controls/ImageList.h"
#include "controls/MessageBoxes.h"

#include <QCursor>
#include <algorithm>
#include <QPixmap>

namespace {

// Stands for both "no list" and "no icon". Later code compares with this exact spelling, so stored
// names are brought to it first.
const QString None = QStringLiteral("(None)");

// The leading number of a text, 0 when it has none ("12ab" is 12, "x1" is 0).
double leadingNumber(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool digits = false;
    while (i < n && text[i].isDigit()) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit()) {
            ++i;
            digits = true;
        }
    }
    // A lone sign or point, as in "-" or ".", counts as no number.
    if (!digits)
        return 0;
    return text.mid(start, i - start).toDouble();
}

} // namespace

TarnixButton::TarnixButton(QWidget *parent)
    : HostedControl(parent)
{
    // Without tracking, Qt reports moves only while a mouse button is held, and a hover would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint event, so painting has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timerHover.setInterval(100);
    connect(&m_timerHover, &QTimer::timeout, this, &TarnixButton::TimerHover_Timer);
    watchParent();
    // A button that code places (a form compiled by uic) starts as a new instance; a host
    // gives it its defaults again, or its stored properties.
    initProperties();
}

TarnixButton::~TarnixButton()
{
    // End of life: the fonts, the picture and the shape go with the object.
    m_captionFont.reset();
    m_iconPicture = QImage();
    // Id 0 means that no shortcut is held.
    if (m_shortcutId != 0)
        releaseShortcut(m_shortcutId);
}

bool TarnixButton::designMode() const
{
    return userMode() == UserMode::DesignMode;
}

// Reports a property change in design mode only, so setters can call it unconditionally.
void TarnixButton::notify(const QString &key)
{
    if (designMode())
        notifyPropertyChanged(key);
}

// Decides whether a colour or caption-style setter may store its value. Under scheme 2 it may,
// even at run time; under another scheme a run-time call is refused, and otherwise the button
// moves to scheme 2. The keys name the other properties to report, since the caller reports its
// own. The scheme is assigned directly because setColorScheme would reset the caption style.
bool TarnixButton::switchToCustom(const QStringList &keys)
{
    if (m_colorScheme == 2)
        return true;
    if (runMode())
        return false;
    m_colorScheme = 2;
    for (const QString &key : keys)
        notify(key);
    return true;
}

void TarnixButton::setButtonType(int value)
{
    if (runMode())
        return;
    m_buttonType = value;
    notify(QStringLiteral("BTYPE"));
    UserControl_Resize();
}

void TarnixButton::setButtonStyle(int value)
{
    if (runMode())
        return;
    if (value != 0) {
        // Slanted outlines always carry a horizontal caption.
        m_captionOrientation = 0;
        notify(QStringLiteral("ORIENT"));
    }
    m_buttonStyle = value;
    notify(QStringLiteral("BSTYLE"));
    UserControl_Resize();
}

void TarnixButton::setColorScheme(int value)
{
    if (runMode())
        return;
    m_colorScheme = value;
    for (const char *key : {"COLTYPE", "BCOL", "FCOL", "FCOLO", "EMBOSSM", "EMBOSSS"})
        notify(QString::fromLatin1(key));
    // Choosing a scheme drops any caption effect. The reverse path, setCaptionStyle, moves the
    // button to the custom scheme and keeps the style.
    m_captionStyle = 0;
    SetColors(true);
    RefreshButton();
}

void TarnixButton::setBackColor(ColorRef value)
{
    if (!switchToCustom({"COLTYPE", "FCOL", "FCOLO"}))
        return;
    // A system-colour code is resolved now, and the resulting RGB value is stored instead of the
    // code. For example, -2147483633 has the low byte 15 and becomes the current button face
    // colour, while -1 is kept as it is.
    m_colors.BackColor = SystemColors::translate(value);
    notify(QStringLiteral("BCOL"));
    SetColors(false);
    BuildDisabledIcon();
    RefreshButton();
}

void TarnixButton::setForeColor(ColorRef value)
{
    if (!switchToCustom({"COLTYPE", "BCOL", "FCOLO"}))
        return;
    m_colors.ForeColor = SystemColors::translate(value);
    notify(QStringLiteral("FCOL"));
    SetColors(false);
    RefreshButton();
}

void TarnixButton::setMouseOver(ColorRef value)
{
    if (!switchToCustom({"COLTYPE", "BCOL", "FCOL"}))
        return;
    m_colors.MouseOver = SystemColors::translate(value);
    SetColors(false);
    notify(QStringLiteral("FCOLO"));
    RefreshButton();
}

void TarnixButton::setEmbossEngraveShadow(ColorRef value)
{
    if (!switchToCustom({"COLTYPE", "FCOL", "FCOLO", "BCOL", "EMBOSSM"}))
        return;
    m_colors.EmbossEngraveShadow = SystemColors::translate(value);
    notify(QStringLiteral("EMBOSSS"));
    SetColors(false);
    RefreshButton();
}

void TarnixButton::setEmbossEngraveMid(ColorRef value)
{
    if (!switchToCustom({"COLTYPE", "FCOL", "FCOLO", "BCOL", "EMBOSSS"}))
        return;
    m_colors.EmbossEngraveMid = SystemColors::translate(value);
    notify(QStringLiteral("EMBOSSM"));
    SetColors(false);
    RefreshButton();
}

void TarnixButton::setCaptionStyle(int value)
{
    if (!switchToCustom({"COLTYPE", "BCOL", "FCOL", "FCOLO", "EMBOSSM", "EMBOSSS"}))
        return;
    m_captionStyle = value;
    SetColors(false);
    notify(QStringLiteral("STYLE"));
    RefreshButton();
}

void TarnixButton::setCaption(const QString &value)
{
    m_caption = value;
    // Takes no argument, so the new caption must already be stored.
    ParseAccessKey();
    notify(QStringLiteral("TX"));
    LayoutCaption();
    RefreshButton();
}

void TarnixButton::setCaptionOrientation(int value)
{
    if (runMode())
        return;
    m_captionOrientation = value;
    notify(QStringLiteral("ORIENT"));
    MakeCaptionFont(true);
    RefreshButton();
}

void TarnixButton::setAlignment(int value)
{
    if (runMode())
        return;
    m_alignment = value;
    notify(QStringLiteral("ALIGN"));
    LayoutCaption();
    RefreshButton();
}

void TarnixButton::setIconAlignmentValue(int value)
{
    if (runMode())
        return;
    m_iconAlignment = value;
    notify(QStringLiteral("ICONAlign"));
    // Without a loaded icon its side makes no difference, so layout and repaint are skipped.
    if (m_iconLoaded) {
        LayoutCaption();
        RefreshButton();
    }
}

void TarnixButton::setShowFocus(bool value)
{
    if (runMode())
        return;
    notify(QStringLiteral("SHOWF"));
    m_showFocus = value;
}

void TarnixButton::setEnabledProperty(bool value)
{
    // Kept apart from the widget's own state: QWidget::isEnabled() is also false under a disabled
    // parent, whereas Enabled() returns just this flag.
    m_enabledFlag = value;
    QWidget::setEnabled(value);
    notify(QStringLiteral("ENAB"));
    if (Enabled())
        MakeCaptionFont(false);
    RefreshButton();
}

void TarnixButton::setFontProperty(const QFont &value)
{
    m_textFont = value;
    QWidget::setFont(m_textFont);
    notify(QStringLiteral("FONT"));
    MakeCaptionFont(true);
    RefreshButton();
}

void TarnixButton::editFont(const std::function<void(QFont &)> &edit)
{
    // The callback works directly on the stored font, so the same follow-up as in setFontProperty
    // is needed. An empty function throws here, before anything has changed.
    edit(m_textFont);
    QWidget::setFont(m_textFont);
    notify(QStringLiteral("FONT"));
    MakeCaptionFont(true);
    RefreshButton();
}

void TarnixButton::setGraphicsMode(int value)
{
    if (value >= 0)
        showMessage(QStringLiteral("Caution: Using non-default may cause buttons to not display properly on "
                                   "other operating systems."),
                    MessageIcon::Warning);
    notify(QStringLiteral("GMODE"));
    m_requestedGraphicsMode = value;
    // Both values are kept, and GraphicsMode() returns the effective one. A request of -1 on
    // kernel 6.1 yields the text "2.6.1", which is not in the table, so the effective mode is 0.
    m_effectiveGraphicsMode = value < 0 ? DefaultGraphicsMode() : value;
    MakeCaptionFont(false);
    RefreshButton();
}

void TarnixButton::setMousePointer(int value)
{
    // Only the low 16 bits survive: 65635 is stored as 99.
    m_mousePointer = static_cast<qint16>(value);
    applyMousePointer();
    notify(QStringLiteral("MPTR"));
}

void TarnixButton::setMouseIcon(const QImage &value)
{
    m_mouseIcon = value;
    applyMousePointer();
    notify(QStringLiteral("MICON"));
}

void TarnixButton::applyMousePointer()
{
    // The classic pointer codes; 99 is the custom picture of MouseIcon.
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,     Qt::CrossCursor,   Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::UpArrowCursor, Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,      Qt::WhatsThisCursor, Qt::SizeAllCursor,
    };
    // Both pointer setters come through here, so code 99 and its picture may be set in either
    // order. Until a picture exists, 99 lies beyond the 16 table entries and falls through to
    // unsetCursor, as do 0 and negative codes; 11 selects the wait cursor.
    if (m_mousePointer == 99 && !m_mouseIcon.isNull()) {
        setCursor(QCursor(QPixmap::fromImage(m_mouseIcon)));
    } else if (m_mousePointer > 0 && m_mousePointer < static_cast<int>(std::size(shapes))) {
        setCursor(shapes[m_mousePointer]);
    } else {
        unsetCursor();
    }
}

qint32 TarnixButton::hWnd()
{
    // winId() creates the native window if there is none yet, which is why this getter is not
    // const.
    return static_cast<qint32>(winId());
}

QString TarnixButton::ImageListName()
{
    // An empty name is replaced in the member itself, so callers can compare the result with None
    // alone.
    if (m_imageListName.isEmpty())
        m_imageListName = None;
    return m_imageListName;
}

QString TarnixButton::ImageListIcon() const
{
    const QString name = m_imageListName.isEmpty() ? None : m_imageListName;
    // Without a list the icon reads as None, although m_imageListIcon may still hold a value.
    if (name == None || m_imageListIcon.isEmpty())
        return None;
    return m_imageListIcon;
}

void TarnixButton::setImageListName(const QString &value)
{
    if (runMode())
        return;
    notify(QStringLiteral("IMGLST"));
    QString name = value.isEmpty() ? None : value;
    if (name.compare(QLatin1String("(none)"), Qt::CaseInsensitive) == 0) {
        // Clearing the list is not an error: the icon goes with it.
        m_imageListName = None;
        m_iconLoaded = false;
        m_iconPicture = QImage();
        LayoutCaption();
        BuildDisabledIcon();
        RefreshButton();
        return;
    }
    QWidget *control = findFormControl(name);
    auto *list = qobject_cast<ImageList *>(control);
    // The cast gives null both for a missing control and for one of another class, so this test
    // covers those cases and an empty list. The previous name is lost in each of them, but the
    // message appears only in design mode.
    if (!list || list->count() == 0) {
        m_imageListName = None;
        if (designMode())
            showMessage(QStringLiteral("Please provide a valid Image List name"), MessageIcon::Information,
                        QStringLiteral("Invalid Control Name"));
        return;
    }
    // Stores the control's own spelling of its name rather than the text passed in.
    m_imageListName = list->objectName();
    LoadIcon(false);
    LayoutCaption();
    BuildDisabledIcon();
    RefreshButton();
}

void TarnixButton::setImageListIcon(const QString &value)
{
    if (ImageListName() == None && designMode()) {
        showMessage(QStringLiteral("Cannot Assign Icon unless you specify the Image List control (ImageListName "
                                   "Property)."),
                    MessageIcon::Information, QStringLiteral("Image List Undefined"));
        return;
    }
    m_imageListIcon = value;
    // An icon is chosen by number: "7 folder" goes on to loading, while "folder" and "0" clear the
    // icon.
    if (leadingNumber(value) == 0) {
        m_iconLoaded = false;
        m_imageListIcon = None;
    } else {
        // The value was stored before this call and is taken back if no icon could be loaded.
        LoadIcon(false);
        if (!m_iconLoaded)
            m_imageListIcon = None;
    }
    LayoutCaption();
    BuildDisabledIcon();
    RefreshButton();
    // Reported last, so that a designer reading the property back sees the final value, including
    // a fallback to None.
    notify(QStringLiteral("IMGICON"));
}

void TarnixButton::setIconSize(int value)
{
    if (runMode())
        return;
    notify(QStringLiteral("IconSize"));
    // Bounded: the disabled icon's work grows with the square of the size.
    m_iconSize = std::min(value, MaxIconSize);
    LoadIcon(true);
    LayoutCaption();
    BuildDisabledIcon();
    RefreshButton();
}

QSize TarnixButton::sizeHint() const
{
    // The preferred size is fixed, so a long caption or a large icon does not widen the button in
    // a layout.
    return QSize(75, 23);
}

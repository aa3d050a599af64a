#pragma once

#include "controls/button/ButtonFaces.h"
#include "controls/button/ButtonPalette.h"
#include "controls/button/CaptionLayout.h"
#include "controls/button/ColorRef.h"
#include "controls/HostedControl.h"
#include "controls/raster/RasterSurface.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

#include <optional>

class PropertyBag;

// An owner-drawn push button with nine looks (ButtonType), four colour schemes
// (ColorScheme), four outlines (ButtonStyle), a styled or turned caption with
// an access key, an icon from an image list on the same form, hover tracking
// and a focus indication. Every look is painted primitive by primitive onto
// its own pixel raster, which the widget shows as it is.
//
// Properties marked design only keep their value when set in RunMode. Setters
// never report errors: invalid image-list names and icons end as "(None)",
// out-of-range values are stored and painted as documented.
class TarnixButton : public HostedControl
{
    Q_OBJECT
    // The enumerations and colours are published with their own types, so that a designer's
    // property editor offers named choices and colour editors; the int setters take any value.
    Q_PROPERTY(ButtonTypes ButtonType READ buttonTypeValue WRITE setButtonType)
    Q_PROPERTY(ButtonStyles ButtonStyle READ buttonStyleValue WRITE setButtonStyle)
    Q_PROPERTY(ColorSchemes ColorScheme READ colorSchemeValue WRITE setColorScheme)
    Q_PROPERTY(QColor BackColor READ backColorValue WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreColorValue WRITE setForeColor)
    Q_PROPERTY(QColor MouseOver READ mouseOverValue WRITE setMouseOver)
    Q_PROPERTY(QColor EmbossEngraveShadow READ embossEngraveShadowValue WRITE setEmbossEngraveShadow)
    Q_PROPERTY(QColor EmbossEngraveMid READ embossEngraveMidValue WRITE setEmbossEngraveMid)
    Q_PROPERTY(CaptionStyles CaptionStyle READ captionStyleValue WRITE setCaptionStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(CaptionOrientations CaptionOrientation READ captionOrientationValue WRITE setCaptionOrientation)
    Q_PROPERTY(Alignments Alignment READ alignmentValue WRITE setAlignment)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(bool ShowFocus READ ShowFocus WRITE setShowFocus)
    Q_PROPERTY(QString ImageListName READ ImageListName WRITE setImageListName)
    Q_PROPERTY(QString ImageListIcon READ ImageListIcon WRITE setImageListIcon)
    Q_PROPERTY(int IconSize READ IconSize WRITE setIconSize)
    Q_PROPERTY(IconAlignments IconAlignmentValue READ iconAlignmentValue WRITE setIconAlignmentValue)
    Q_PROPERTY(int GraphicsMode READ GraphicsMode WRITE setGraphicsMode)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon DESIGNABLE false)
    Q_PROPERTY(int hWnd READ hWnd DESIGNABLE false)

public:
    enum VisualStates { Normal = 0, DisabledImage = 1, Pressed = 2, Focused = 3, Hover = 4 };
    // The named values of the enumerated properties (other values are stored as given).
    enum ButtonTypes { Thin, Framed, Standard, Gradient, Shaded, Bevel, ThinSteady, HoverThin, Rounded };
    Q_ENUM(ButtonTypes)
    enum ButtonStyles { Rectangle, SlantRight, Parallelogram, SlantLeft };
    Q_ENUM(ButtonStyles)
    enum ColorSchemes { System = 1, Custom = 2, ClassicGray = 3, Container = 4 };
    Q_ENUM(ColorSchemes)
    enum CaptionStyles { Plain, Embossed, Engraved, Shadowed };
    Q_ENUM(CaptionStyles)
    enum CaptionOrientations { Horizontal, VerticalUp, VerticalDown };
    Q_ENUM(CaptionOrientations)
    enum Alignments { AlignLeft, AlignCenter, AlignRight };
    Q_ENUM(Alignments)
    enum IconAlignments { IconBeforeCaption, IconAfterCaption };
    Q_ENUM(IconAlignments)
    // The largest IconSize (in units of 8 pixels): the disabled icon costs the square of it.
    static constexpr int MaxIconSize = 32;

    explicit TarnixButton(QWidget *parent = nullptr);
    ~TarnixButton() override;

    // The published help text of a property ("" for none), character for character.
    static QString description(const QString &property);
    QString propertyDescription(const QString &property) const override { return description(property); }
    // The property stored under a key ("BTYPE" is ButtonType); "" for an unknown key.
    static QString propertyOfKey(const QString &key);
    QString propertyForKey(const QString &key) const override { return propertyOfKey(key); }

    // Published properties.
    int ButtonType() const { return m_buttonType; }
    void setButtonType(int value);
    ButtonTypes buttonTypeValue() const { return ButtonTypes(ButtonType()); }
    int ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(int value);
    ButtonStyles buttonStyleValue() const { return ButtonStyles(ButtonStyle()); }
    int ColorScheme() const { return m_colorScheme; }
    void setColorScheme(int value);
    ColorSchemes colorSchemeValue() const { return ColorSchemes(ColorScheme()); }
    ColorRef BackColor() const { return m_colors.BackColor; }
    void setBackColor(ColorRef value);
    void setBackColor(const QColor &value) { setBackColor(ColorRefs::fromQRgb(value.rgb())); }
    QColor backColorValue() const { return QColor(ColorRefs::toQRgb(BackColor())); }
    ColorRef ForeColor() const { return m_colors.ForeColor; }
    void setForeColor(ColorRef value);
    void setForeColor(const QColor &value) { setForeColor(ColorRefs::fromQRgb(value.rgb())); }
    QColor foreColorValue() const { return QColor(ColorRefs::toQRgb(ForeColor())); }
    ColorRef MouseOver() const { return m_colors.MouseOver; }
    void setMouseOver(ColorRef value);
    void setMouseOver(const QColor &value) { setMouseOver(ColorRefs::fromQRgb(value.rgb())); }
    QColor mouseOverValue() const { return QColor(ColorRefs::toQRgb(MouseOver())); }
    ColorRef EmbossEngraveShadow() const { return m_colors.EmbossEngraveShadow; }
    void setEmbossEngraveShadow(ColorRef value);
    void setEmbossEngraveShadow(const QColor &value) { setEmbossEngraveShadow(ColorRefs::fromQRgb(value.rgb())); }
    QColor embossEngraveShadowValue() const { return QColor(ColorRefs::toQRgb(EmbossEngraveShadow())); }
    ColorRef EmbossEngraveMid() const { return m_colors.EmbossEngraveMid; }
    void setEmbossEngraveMid(ColorRef value);
    void setEmbossEngraveMid(const QColor &value) { setEmbossEngraveMid(ColorRefs::fromQRgb(value.rgb())); }
    QColor embossEngraveMidValue() const { return QColor(ColorRefs::toQRgb(EmbossEngraveMid())); }
    int CaptionStyle() const { return m_captionStyle; }
    void setCaptionStyle(int value);
    CaptionStyles captionStyleValue() const { return CaptionStyles(CaptionStyle()); }
    QString Caption() const { return m_caption; }
    void setCaption(const QString &value);
    int CaptionOrientation() const { return m_captionOrientation; }
    void setCaptionOrientation(int value);
    CaptionOrientations captionOrientationValue() const { return CaptionOrientations(CaptionOrientation()); }
    int Alignment() const { return m_alignment; }
    void setAlignment(int value);
    Alignments alignmentValue() const { return Alignments(Alignment()); }
    QFont Font() const { return m_textFont; }
    void setFontProperty(const QFont &value);
    // Changes attributes of the current font (size, bold, ...) in place.
    void editFont(const std::function<void(QFont &)> &edit);
    bool Enabled() const { return m_enabledFlag; }
    void setEnabledProperty(bool value);
    bool ShowFocus() const { return m_showFocus; }
    void setShowFocus(bool value);
    QString ImageListName();
    void setImageListName(const QString &value);
    QString ImageListIcon() const;
    void setImageListIcon(const QString &value);
    int IconSize() const { return m_iconSize; }
    void setIconSize(int value);
    int IconAlignmentValue() const { return m_iconAlignment; }
    void setIconAlignmentValue(int value);
    IconAlignments iconAlignmentValue() const { return IconAlignments(IconAlignmentValue()); }
    int GraphicsMode() const { return m_effectiveGraphicsMode; }
    void setGraphicsMode(int value);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int value);
    QImage MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QImage &value);
    qint32 hWnd();

    // Redraws the whole button now.
    void RefreshButton();

    // Hosting: defaults of a new instance, and the 22 stored keys.
    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;
    void ambientChanged(const QString &name) override;

    // The container changed one of its properties ("BackColor", "ForeColor",
    // "Font", "Palette").
    void ContainerPropertyChanged(const QString &propertyName);

    // Painting steps, public for the gallery and the tests.
    void DrawButton(bool drawAsDisabledImage);
    void SetColors(bool updateProperties);
    QRegion BuildRegion() const;
    void LayoutCaption();
    void MakeCaptionFont(bool relayout);
    void ParseAccessKey();
    void LoadIcon(bool quiet);
    void BuildDisabledIcon();

    // Internal state, read by tests and the gallery.
    int VisualState() const { return m_visualState; }
    bool HasFocus() const { return m_hasFocus; }
    bool IsHovering() const { return m_isHovering; }
    bool IsShown() const { return m_isShown; }
    bool IconLoaded() const { return m_iconLoaded; }
    const ButtonPalette &palette() const { return m_palette; }
    const CaptionLayoutState &captionLayout() const { return m_layout; }
    QString accessKey() const { return m_accessKey; }
    QString captionFaceName() const { return m_captionFaceName; }
    int captionFontHeight() const { return m_captionFontHeight; }
    const RasterSurface &surface() const { return m_surface; }
    const QImage &disabledIcon() const { return m_picIcon; }
    QTimer &hoverTimer() { return m_timerHover; }

    QSize sizeHint() const override;

public slots:
    // The 100 ms hover check: ends the hover when the pointer has left.
    void TimerHover_Timer();

signals:
    void Click();
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseMove(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void KeyPress(qint16 &KeyAscii);
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    void MouseOut();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The host notifications of the interaction rules, in their own terms.
    void UserControl_MouseDown(int button, int shift, float x, float y);
    void UserControl_MouseMove(int button, int shift, float x, float y);
    void UserControl_MouseUp(int button, int shift, float x, float y);
    void UserControl_Click();
    void UserControl_DblClick();
    void UserControl_KeyDown(int keyCode, int shift);
    void UserControl_KeyPress(int keyAscii);
    void UserControl_KeyUp(int keyCode, int shift);
    void UserControl_AccessKeyPress();
    void UserControl_GotFocus();
    void UserControl_LostFocus();
    void UserControl_Resize();
    void Pause(double seconds);
    bool pointerOverControl() const;

    bool designMode() const;
    // A design-only set is ignored: the control runs in a finished program (not while code builds it).
    bool runMode() const { return !designMode() && !isBuiltByCode(); }
    void notify(const QString &key);
    bool switchToCustom(const QStringList &keys);
    void drawCaption(ColorRef text, ColorRef lower, ColorRef upper);
    QFont captionFont() const;
    ContainerColors containerColors() const;
    void applyMousePointer();
    void updateAccessKey(const QString &key);
    void watchParent();

    // Stored properties.
    int m_buttonType = 0;
    int m_buttonStyle = 0;
    int m_colorScheme = 0;
    ButtonColorProperties m_colors;
    int m_captionStyle = 0;
    QString m_caption;
    int m_captionOrientation = 0;
    int m_alignment = 0;
    QFont m_textFont;
    bool m_showFocus = false;
    QString m_imageListName;
    QString m_imageListIcon;
    int m_iconSize = 0;
    int m_iconAlignment = 0;
    int m_requestedGraphicsMode = 0;
    int m_effectiveGraphicsMode = 0;
    int m_mousePointer = 0;
    QImage m_mouseIcon;

    // Internal state.
    int m_visualState = Normal;
    bool m_enabledFlag = false;
    bool m_hasFocus = false;
    bool m_isHovering = false;
    quint8 m_lastMouseButton = 1;
    quint8 m_lastKeyCode = 0;
    bool m_isShown = false;
    bool m_suppressNextClick = false;
    ButtonPalette m_palette;
    CaptionLayoutState m_layout;
    std::optional<QFont> m_captionFont;
    QString m_captionFaceName;
    int m_captionFontHeight = 0;
    QString m_accessKey;
    QKeySequence m_shortcutKey;
    int m_shortcutId = 0;
    bool m_iconLoaded = false;
    QImage m_iconPicture;
    QImage m_picIcon;
    QTimer m_timerHover;
    RasterSurface m_surface;
    QRegion m_shape;
    QSize m_shapeSize;
    QPointer<QWidget> m_watchedParent;
    ContainerColors m_lastContainer;
};

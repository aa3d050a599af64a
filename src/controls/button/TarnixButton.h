#pragma once

#include "ButtonFaces.h"
#include "ButtonPalette.h"
#include "CaptionLayout.h"
#include "ColorRef.h"
#include "HostedControl.h"
#include "RasterSurface.h"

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
    Q_PROPERTY(int ButtonType READ ButtonType WRITE setButtonType)
    Q_PROPERTY(int ButtonStyle READ ButtonStyle WRITE setButtonStyle)
    Q_PROPERTY(int ColorScheme READ ColorScheme WRITE setColorScheme)
    Q_PROPERTY(int BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int MouseOver READ MouseOver WRITE setMouseOver)
    Q_PROPERTY(int EmbossEngraveShadow READ EmbossEngraveShadow WRITE setEmbossEngraveShadow)
    Q_PROPERTY(int EmbossEngraveMid READ EmbossEngraveMid WRITE setEmbossEngraveMid)
    Q_PROPERTY(int CaptionStyle READ CaptionStyle WRITE setCaptionStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int CaptionOrientation READ CaptionOrientation WRITE setCaptionOrientation)
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(bool ShowFocus READ ShowFocus WRITE setShowFocus)
    Q_PROPERTY(QString ImageListName READ ImageListName WRITE setImageListName)
    Q_PROPERTY(QString ImageListIcon READ ImageListIcon WRITE setImageListIcon)
    Q_PROPERTY(int IconSize READ IconSize WRITE setIconSize)
    Q_PROPERTY(int IconAlignmentValue READ IconAlignmentValue WRITE setIconAlignmentValue)
    Q_PROPERTY(int GraphicsMode READ GraphicsMode WRITE setGraphicsMode)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(int hWnd READ hWnd)

public:
    enum VisualStates { Normal = 0, DisabledImage = 1, Pressed = 2, Focused = 3, Hover = 4 };

    explicit TarnixButton(QWidget *parent = nullptr);
    ~TarnixButton() override;

    // The published help text of a property ("" for none), character for character.
    static QString description(const QString &property);
    QString propertyDescription(const QString &property) const override { return description(property); }

    // Published properties.
    int ButtonType() const { return m_buttonType; }
    void setButtonType(int value);
    int ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(int value);
    int ColorScheme() const { return m_colorScheme; }
    void setColorScheme(int value);
    ColorRef BackColor() const { return m_colors.BackColor; }
    void setBackColor(ColorRef value);
    ColorRef ForeColor() const { return m_colors.ForeColor; }
    void setForeColor(ColorRef value);
    ColorRef MouseOver() const { return m_colors.MouseOver; }
    void setMouseOver(ColorRef value);
    ColorRef EmbossEngraveShadow() const { return m_colors.EmbossEngraveShadow; }
    void setEmbossEngraveShadow(ColorRef value);
    ColorRef EmbossEngraveMid() const { return m_colors.EmbossEngraveMid; }
    void setEmbossEngraveMid(ColorRef value);
    int CaptionStyle() const { return m_captionStyle; }
    void setCaptionStyle(int value);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &value);
    int CaptionOrientation() const { return m_captionOrientation; }
    void setCaptionOrientation(int value);
    int Alignment() const { return m_alignment; }
    void setAlignment(int value);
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
    bool runMode() const { return !designMode(); }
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

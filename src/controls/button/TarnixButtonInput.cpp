// Mouse, keyboard, focus, hover, show, resize and container notifications.
#include "controls/button/TarnixButton.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>

#include <cstdlib>

namespace {

// Names the one button a press or release is about. A button beyond these three gives 0, which
// still passes the button >= 0 tests below, so its signals go out with code 0.
int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Adds up the buttons held during a move, unlike the single code of buttonCode: left and middle
// together give 1 | 4 = 5.
int buttonMask(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shiftMask(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// The classic virtual key codes for the keys a button sees.
int keyCode(const QKeyEvent *e)
{
    const int k = e->key();
    // Qt numbers letters, digits and the space by their ASCII values, which are also their virtual
    // key codes, so they pass unchanged: A is 65 in both.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Space)
        return k;
    // The function keys are consecutive in both numberings, so the distance from F1 carries over:
    // F5 becomes 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // A key without a code here still reaches the KeyDown and KeyUp signals, as 0.
    default: return 0;
    }
}

} // namespace

// --- the notification rows -------------------------------------------------

void TarnixButton::UserControl_MouseDown(int button, int shift, float x, float y)
{
    // abs() turns the -1 of a press made by code (space bar, double click) into 1, so
    // UserControl_Click later treats it as a left press.
    m_lastMouseButton = static_cast<quint8>(std::abs(button) & 0xff);
    if (button == 2) {
        // A right press only marks the button; the following click restores it.
        m_enabledFlag = false;
    } else {
        m_visualState = Pressed;
        RefreshButton();
    }
    // A negative button changes the look without a MouseDown signal.
    if (button >= 0) {
        qint16 b = static_cast<qint16>(button), s = static_cast<qint16>(shift);
        emit MouseDown(b, s, x, y);
    }
}

// Here button is the mask from buttonMask. With 0 or 1 the position matters: outside the bounds
// gives Focused or Normal, inside with the left button held gives Pressed. A mask of 2 or more,
// such as the right button held, keeps Hover wherever the pointer is.
void TarnixButton::UserControl_MouseMove(int button, int shift, float x, float y)
{
    m_visualState = Hover;
    if (button < 2) {
        if (x < 0 || y < 0 || x > width() || y > height())
            m_visualState = m_hasFocus ? Focused : Normal;
        else if (button == 1)
            m_visualState = Pressed;
    }
    // The redraw belongs to the move that starts a hover; later moves store the state for the next
    // redraw.
    if (!m_isHovering)
        RefreshButton();
    m_isHovering = true;
    m_timerHover.start();
    qint16 b = static_cast<qint16>(button), s = static_cast<qint16>(shift);
    emit MouseMove(b, s, x, y);
}

// Undoes the look of UserControl_MouseDown. A right release redraws nothing because a right press
// did not change the face, and -1 redraws without emitting MouseUp. Hover takes precedence over
// Focused.
void TarnixButton::UserControl_MouseUp(int button, int shift, float x, float y)
{
    if (button != 2) {
        m_visualState = m_isHovering ? Hover : (m_hasFocus ? Focused : Normal);
        RefreshButton();
    }
    if (button >= 0) {
        qint16 b = static_cast<qint16>(button), s = static_cast<qint16>(shift);
        emit MouseUp(b, s, x, y);
    }
}

// Decides whether a finished press counts as a click. A left press, or one stored as 1, does.
// After a right press m_lastMouseButton is 2 and m_enabledFlag is false, so no Click goes out and
// the flag returns to true. A middle press leaves the flag alone, so it clicks while the flag is
// true.
void TarnixButton::UserControl_Click()
{
    if (m_lastMouseButton == 1 || m_enabledFlag) {
        // Lifts the pressed look before the Click handlers run; -1 avoids a second MouseUp signal.
        UserControl_MouseUp(-1, 1, 1, 1);
        emit Click();
    } else if (m_visualState != DisabledImage) {
        m_enabledFlag = true;
    }
}

// Qt reports the second press of a double click as its own event, so the pressed look is drawn
// from here.
void TarnixButton::UserControl_DblClick()
{
    if (m_lastMouseButton == 1)
        UserControl_MouseDown(-1, 1, 1, 1);
}

void TarnixButton::UserControl_KeyDown(int code, int shift)
{
    m_lastKeyCode = static_cast<quint8>(code & 0xff);
    qint16 k = static_cast<qint16>(code), s = static_cast<qint16>(shift);
    // The space bar acts as the left button: this half shows the pressed look, and
    // UserControl_KeyUp completes the click.
    if (code == 32) {
        UserControl_MouseDown(-1, 0, 0, 0);
        emit KeyDown(k, s);
        return;
    }
    // Emitted before the focus moves, so the handler runs while the button still has it. Right and
    // down (39, 40) then go to the next widget, left and up (37, 38) to the previous one.
    emit KeyDown(k, s);
    // The handler may have changed the key; a zeroed key keeps the focus here.
    if (k == 39 || k == 40)
        focusNextChild();
    else if (k == 37 || k == 38)
        focusPreviousChild();
}

void TarnixButton::UserControl_KeyPress(int keyAscii)
{
    qint16 a = static_cast<qint16>(keyAscii);
    emit KeyPress(a);
}

void TarnixButton::UserControl_KeyUp(int code, int shift)
{
    qint16 k = static_cast<qint16>(code), s = static_cast<qint16>(shift);
    // A release of the space bar clicks only if its press was seen here. Both focus notifications
    // zero m_lastKeyCode, so a space pressed in another widget and released here does nothing.
    if (m_lastKeyCode == code && code == 32) {
        UserControl_MouseUp(-1, 0, 0, 0);
        emit KeyUp(k, s);
        UserControl_Click();
        return;
    }
    emit KeyUp(k, s);
}

// Plays a whole click for the access key: pressed look, 0.15 seconds of waiting, then
// UserControl_Click, which also restores the look. Setting m_lastMouseButton to 1 takes its click
// branch whatever button was used last.
void TarnixButton::UserControl_AccessKeyPress()
{
    m_visualState = Pressed;
    RefreshButton();
    Pause(0.15);
    m_lastMouseButton = 1;
    UserControl_Click();
}

void TarnixButton::UserControl_GotFocus()
{
    m_hasFocus = true;
    m_lastMouseButton = 1;
    m_lastKeyCode = 0;
    if (!m_isHovering)
        m_visualState = Focused;
    RefreshButton();
}

void TarnixButton::UserControl_LostFocus()
{
    m_timerHover.stop();
    m_hasFocus = false;
    m_lastMouseButton = 1;
    m_lastKeyCode = 0;
    m_visualState = m_isHovering ? Hover : Normal;
    RefreshButton();
}

// Polls for the pointer's departure, since the hover ends here and not in a leave event. Stopping
// the timer first means one MouseOut per hover; the next move starts it again.
void TarnixButton::TimerHover_Timer()
{
    if (pointerOverControl())
        return;
    m_timerHover.stop();
    m_isHovering = false;
    m_visualState = m_hasFocus ? Focused : Normal;
    RefreshButton();
    emit MouseOut();
}

// The order matters: the surface takes its new size before the shape, the layout supplies the icon
// position that BuildDisabledIcon reads, and the closing redraw replaces the disabled face which
// that method leaves on the raster.
void TarnixButton::UserControl_Resize()
{
    if (!m_isShown)
        return;
    m_shape = BuildRegion();
    m_shapeSize = size();
    setMask(m_shape);
    m_surface.resize(width(), height());
    m_surface.setShape(m_shape);
    LayoutCaption();
    BuildDisabledIcon();
    RefreshButton();
}

void TarnixButton::ContainerPropertyChanged(const QString &propertyName)
{
    if (!QStringLiteral("BackColorForeColorFontPalette").contains(propertyName))
        return;
    if (propertyName == QLatin1String("Font")) {
        m_textFont = host() ? ambientFont() : (parentWidget() ? parentWidget()->font() : QWidget::font());
        QWidget::setFont(m_textFont);
        return;
    }
    // A new container text colour redraws under every scheme, the other colour changes under
    // scheme 4 alone.
    if (propertyName == QLatin1String("ForeColor") || m_colorScheme == 4) {
        SetColors(false);
        RefreshButton();
    }
}

void TarnixButton::ambientChanged(const QString &name)
{
    ContainerPropertyChanged(name);
}

// RefreshButton only queues a paint through update(), and the loop below lets no event run, so the
// pressed face needs the immediate repaint().
void TarnixButton::Pause(double seconds)
{
    // Shows the pressed look and holds the thread: no other event runs meanwhile.
    repaint();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000.0)
        QThread::msleep(5);
}

bool TarnixButton::pointerOverControl() const
{
    // Without a native window per control, the pointer is over this button
    // when the topmost widget under it is this one (the shape is honoured).
    return QApplication::widgetAt(QCursor::pos()) == this;
}

// --- toolkit events turned into the notifications above --------------------

void TarnixButton::mousePressEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    UserControl_MouseDown(buttonCode(e->button()), shiftMask(e->modifiers()), float(p.x()), float(p.y()));
}

void TarnixButton::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    UserControl_MouseMove(buttonMask(e->buttons()), shiftMask(e->modifiers()), float(p.x()), float(p.y()));
}

void TarnixButton::mouseReleaseEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    UserControl_MouseUp(buttonCode(e->button()), shiftMask(e->modifiers()), float(p.x()), float(p.y()));
    // A click needs the release over the button; the release that ends a
    // double click gives none.
    const bool inside = rect().contains(p.toPoint()) && (mask().isEmpty() || mask().contains(p.toPoint()));
    // The flag covers one release and is cleared here, so the next ordinary click goes through.
    if (m_suppressNextClick)
        m_suppressNextClick = false;
    else if (inside)
        UserControl_Click();
}

void TarnixButton::mouseDoubleClickEvent(QMouseEvent *)
{
    m_suppressNextClick = true;
    UserControl_DblClick();
}

void TarnixButton::keyPressEvent(QKeyEvent *e)
{
    UserControl_KeyDown(keyCode(e), shiftMask(e->modifiers()));
    // The key code goes out first, then the character, as its first UTF-16 unit. Keys that produce
    // no text, such as the arrows, give no KeyPress.
    if (!e->text().isEmpty())
        UserControl_KeyPress(e->text().at(0).unicode());
}

void TarnixButton::keyReleaseEvent(QKeyEvent *e)
{
    // Auto-repeat sends a release between repeated presses; passing those on would make a held
    // space bar click again and again.
    if (e->isAutoRepeat())
        return;
    UserControl_KeyUp(keyCode(e), shiftMask(e->modifiers()));
}

void TarnixButton::focusInEvent(QFocusEvent *)
{
    UserControl_GotFocus();
}

void TarnixButton::focusOutEvent(QFocusEvent *)
{
    UserControl_LostFocus();
}

void TarnixButton::showEvent(QShowEvent *e)
{
    // A spontaneous show comes from the window system, for instance when a minimized window
    // returns, and needs no new layout.
    if (!e->spontaneous()) {
        m_isShown = true;
        UserControl_Resize();
    }
}

void TarnixButton::resizeEvent(QResizeEvent *)
{
    UserControl_Resize();
}

bool TarnixButton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        auto *se = static_cast<QShortcutEvent *>(e);
        if (se->shortcutId() == m_shortcutId && m_shortcutId != 0) {
            // A button being designed takes no input, its access key included.
            if (!designMode())
                UserControl_AccessKeyPress();
            return true;
        }
    }
    if (e->type() == QEvent::ParentChange)
        watchParent();
    return HostedControl::event(e);
}

// Moves the event filter from the old parent to the new one. The colours are noted at once, so the
// next palette change is compared with this parent and not with the previous one.
void TarnixButton::watchParent()
{
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (m_watchedParent)
        m_watchedParent->installEventFilter(this);
    m_lastContainer = containerColors();
}

bool TarnixButton::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_watchedParent) {
        if (e->type() == QEvent::PaletteChange) {
            // A palette change can concern roles the button does not use, so old and new colours
            // are compared and just the real differences are reported. The event itself goes on to
            // the base class.
            const ContainerColors now = containerColors();
            const ContainerColors before = m_lastContainer;
            m_lastContainer = now;
            if (now.background != before.background)
                ContainerPropertyChanged(QStringLiteral("BackColor"));
            if (now.text != before.text)
                ContainerPropertyChanged(QStringLiteral("ForeColor"));
        } else if (e->type() == QEvent::FontChange) {
            ContainerPropertyChanged(QStringLiteral("Font"));
        }
    }
    return HostedControl::eventFilter(watched, e);
}

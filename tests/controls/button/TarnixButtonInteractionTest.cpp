/*
 * Drives a running button with synthetic mouse, keyboard and focus input and checks which events
 * it raises, in which order, and which visual state it ends up in. The fixture puts two buttons on
 * a form, turns the first one's signals into lines of the log and shows the form. The tests then
 * use either QTest's helpers or send, and compare the log as a whole, so that a missing, extra or
 * misplaced event fails. The real pointer is moved as well where the hover timer is involved.
 */
#include "controls/button/ButtonFixture.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A running form with two buttons; every event is logged with the visual
// state the button has when the event is raised.
class Interaction : public testing::Test
{
protected:
    Interaction()
    {
        f.runMode();
        f.button->setCaption("&Save");
        // The form is the parent and deletes this button; the fixture keeps a plain pointer. It is
        // there to take the focus away from the first button.
        second = new TarnixButton(&f.form);
        second->setObjectName("cmdOpen");
        second->setGeometry(100, 10, 75, 23);
        f.host.addControl(second);
        second->setCaption("&Open");
        TarnixButton *b = f.button;
        QObject::connect(b, &TarnixButton::Click, [this] { log << "Click"; });
        QObject::connect(b, &TarnixButton::MouseDown, [this](qint16 &btn, qint16 &, float &, float &) {
            log << QStringLiteral("MouseDown %1").arg(btn);
        });
        QObject::connect(b, &TarnixButton::MouseUp, [this](qint16 &btn, qint16 &, float &, float &) {
            log << QStringLiteral("MouseUp %1").arg(btn);
        });
        // The key code arrives by reference, so writing 0 here travels back to the button, which
        // then leaves the focus where it is.
        QObject::connect(b, &TarnixButton::KeyDown, [this](qint16 &k, qint16 &) {
            log << QStringLiteral("KeyDown %1").arg(k);
            if (zeroKeys)
                k = 0;
        });
        QObject::connect(b, &TarnixButton::KeyUp, [this](qint16 &k, qint16 &) { log << QStringLiteral("KeyUp %1").arg(k); });
        QObject::connect(b, &TarnixButton::MouseOut, [this] { log << "MouseOut"; });
        f.form.show();
        QApplication::setActiveWindow(&f.form);
        // An EXPECT is used because GoogleTest's ASSERT macros return from the function and cannot
        // be used in a constructor. The window has to be active for the focus tests to work.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f.form));
        // The pointer starts away from both buttons.
        QCursor::setPos(f.form.mapToGlobal(QPoint(250, 150)));
    }

    // Hands one mouse event straight to the button, so a test fixes the exact type and the buttons
    // held, for example a double-click without a press before it. The event does not move the real
    // pointer.
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at = QPoint(5, 5))
    {
        QMouseEvent e(type, QPointF(at), f.button->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(f.button, &e);
    }

    int state() const { return f.button->VisualState(); }
    // Without a press or a hover the look depends on the focus alone, so tests that don't set the
    // focus themselves compare against this.
    int restingState() const { return f.button->HasFocus() ? TarnixButton::Focused : TarnixButton::Normal; }

    ButtonFixture f;
    TarnixButton *second = nullptr;
    QStringList log;
    bool zeroKeys = false;
};

} // namespace

TEST_F(Interaction, LeftClick)
{
    QTest::mouseMove(f.button, QPoint(5, 5));
    EXPECT_TRUE(f.button->IsHovering());
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(state(), TarnixButton::Pressed);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(log, (QStringList{"MouseDown 1", "MouseUp 1", "Click"}));
    EXPECT_EQ(state(), TarnixButton::Hover);
}

TEST_F(Interaction, RightClickRaisesNoClick)
{
    QTest::mousePress(f.button, Qt::RightButton, {}, QPoint(5, 5));
    // Between the right button's press and its release the button reports itself as disabled; the
    // release must restore it, as the last check confirms.
    EXPECT_FALSE(f.button->Enabled());
    EXPECT_NE(state(), TarnixButton::Pressed);
    QTest::mouseRelease(f.button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(log, (QStringList{"MouseDown 2", "MouseUp 2"}));
    EXPECT_TRUE(f.button->Enabled());
}

TEST_F(Interaction, DoubleClickShowsASecondPressWithoutASecondClick)
{
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // Qt replaces the second press of a double-click by this event. The button must look pressed
    // again, yet the second round adds only a MouseUp to the log, with no MouseDown and no Click.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(state(), TarnixButton::Pressed);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, (QStringList{"MouseDown 1", "MouseUp 1", "Click", "MouseUp 1"}));
}

TEST_F(Interaction, SpaceBarClicks)
{
    f.button->setFocus();
    // A release alone, such as when space went down on another control, must raise KeyUp but no
    // Click.
    QTest::keyRelease(f.button, Qt::Key_Space); // no key-down of space on this button yet
    EXPECT_EQ(log, QStringList{"KeyUp 32"});
    log.clear();
    QTest::keyPress(f.button, Qt::Key_Space);
    EXPECT_EQ(state(), TarnixButton::Pressed);
    EXPECT_EQ(log, QStringList{"KeyDown 32"});
    QTest::keyRelease(f.button, Qt::Key_Space);
    EXPECT_EQ(log, (QStringList{"KeyDown 32", "KeyUp 32", "Click"}));
    EXPECT_EQ(state(), TarnixButton::Focused);
}

TEST_F(Interaction, ArrowKeysMoveTheFocusUnlessTheHandlerZeroesTheKey)
{
    struct Case {
        Qt::Key key;
        bool zero;
        bool moves;
    } cases[] = {
        {Qt::Key_Right, false, true}, {Qt::Key_Down, false, true}, {Qt::Key_Right, true, false},
    };
    for (const Case &c : cases) {
        // The earlier cases move the focus to the second button, so each case has to fetch it back
        // first.
        f.button->setFocus();
        ASSERT_TRUE(f.button->hasFocus());
        zeroKeys = c.zero;
        QTest::keyClick(f.button, c.key);
        EXPECT_EQ(second->hasFocus(), c.moves) << c.key;
        EXPECT_EQ(f.button->HasFocus(), !c.moves) << c.key;
    }
    second->setFocus();
    zeroKeys = false;
    QTest::keyClick(second, Qt::Key_Left);
    EXPECT_TRUE(f.button->hasFocus());
}

TEST_F(Interaction, AccessKeyShowsThePressFirstAndThenClicks)
{
    QElapsedTimer clock;
    // Stays at -1 if no Click arrives, which then fails the check for 150 milliseconds.
    qint64 clickedAfter = -1;
    QObject::connect(f.button, &TarnixButton::Click, [&] { clickedAfter = clock.elapsed(); });
    clock.start();
    QTest::keyClick(&f.form, Qt::Key_S, Qt::AltModifier);
    // The log is compared as soon as keyClick returns, so the press must be shown and the Click
    // raised within that call.
    EXPECT_EQ(log, QStringList{"Click"});
    EXPECT_GE(clickedAfter, 150);
}

TEST_F(Interaction, LeavingEndsTheHoverWithOneMouseOut)
{
    // Both the real pointer and a move event are placed on the button, so the direct timer call
    // below finds the pointer still over it.
    QCursor::setPos(f.button->mapToGlobal(QPoint(5, 5)));
    QTest::mouseMove(f.button, QPoint(5, 5));
    EXPECT_EQ(state(), TarnixButton::Hover);
    EXPECT_TRUE(f.button->hoverTimer().isActive());
    f.button->TimerHover_Timer(); // still over the button: nothing changes
    EXPECT_EQ(state(), TarnixButton::Hover);

    QCursor::setPos(f.form.mapToGlobal(QPoint(250, 150)));
    // Runs the event loop so that the hover timer can tick by itself. A second MouseOut during the
    // wait would break the exact log comparison.
    QTest::qWait(250);
    EXPECT_EQ(log, QStringList{"MouseOut"});
    EXPECT_FALSE(f.button->IsHovering());
    EXPECT_FALSE(f.button->hoverTimer().isActive());
    EXPECT_EQ(state(), restingState());
}

TEST_F(Interaction, DragOutKeepsThePressedLookUntilTheTimerTick)
{
    QCursor::setPos(f.button->mapToGlobal(QPoint(5, 5)));
    QTest::mouseMove(f.button, QPoint(5, 5));
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // The copy owns its pixels, so later painting on the surface cannot change the picture it is
    // compared with.
    const QImage pressed = f.button->surface().image().copy();
    QCursor::setPos(f.form.mapToGlobal(QPoint(250, 150)));
    // A move event has no button of its own; the left button appears only among those held, which
    // makes this a drag.
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(200, 100));
    EXPECT_EQ(state(), restingState()); // known, but not painted yet
    EXPECT_EQ(f.button->surface().image(), pressed);
    f.button->TimerHover_Timer();
    EXPECT_NE(f.button->surface().image(), pressed);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(200, 100));
    EXPECT_EQ(log, (QStringList{"MouseDown 1", "MouseOut", "MouseUp 1"})); // released outside: no Click
}

TEST_F(Interaction, FocusChangesTheState)
{
    f.button->setFocus();
    EXPECT_TRUE(f.button->HasFocus());
    EXPECT_EQ(state(), TarnixButton::Focused);
    second->setFocus();
    EXPECT_FALSE(f.button->HasFocus());
    EXPECT_EQ(state(), TarnixButton::Normal);
}

TEST_F(Interaction, ContainerColourChangesRepaintOnlyUnderContainerScheme)
{
    for (int scheme : {1, 4}) {
        // The colour scheme can be set only in design mode, so each round leaves run mode and
        // returns to it before the container changes.
        f.host.setUserMode(UserMode::DesignMode);
        f.button->setColorScheme(scheme);
        f.runMode();
        const ColorRef faceBefore = f.button->palette().Face;
        QPalette pal = f.form.palette();
        // Gives green 199 in the first round and 196 in the second, so the container's colour
        // really changes each time.
        pal.setColor(f.form.backgroundRole(), QColor(10, 200 - scheme, 30));
        f.form.setPalette(pal);
        if (scheme == 4)
            EXPECT_EQ(f.button->palette().Face, ColorRefs::rgb(10, 200 - scheme, 30));
        else
            EXPECT_EQ(f.button->palette().Face, faceBefore);
    }
}

/*
 * Runs the gallery window as a user would, finding its parts by object name: the clock, the
 * property editors, the tabs and the log list. A property change or event travels from the control
 * to the log, where the tests read it as a line of text. The window starts in design mode, and
 * several tests depend on that before they switch to run mode. Further tests save, load and start
 * with form files in a temporary folder.
 */
#include "dtr-controls/GalleryWindow.h"

#include "controls/FormFile.h"
#include "controls/FormHost.h"

#include "controls/button/TarnixButton.h"
#include "controls/clock/stClock.h"

#include <QFile>
#include <QListWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GalleryWindowTest : public testing::Test
{
protected:
    // The window is shown because clicks, focus and tab pages need visible widgets. The window
    // owns what findChild returns, and a name that isn't found leaves a null pointer.
    GalleryWindowTest()
    {
        window.resize(1280, 900);
        window.show();
        clock = window.findChild<stClock *>("stClock1");
        log = window.findChild<QListWidget *>("lstLog");
    }

    // Matches a whole log line, so a text that merely contains the wanted one doesn't count.
    bool logged(const QString &line) const
    {
        return !log->findItems(line, Qt::MatchExactly).isEmpty();
    }

    GalleryWindow window;
    stClock *clock = nullptr;
    QListWidget *log = nullptr;
};

} // namespace

// In run mode a click near the centre would set a new time; while designing it must do no more
// than select the control.
TEST_F(GalleryWindowTest, DesignModeClickSelectsTheClockWithoutSettingIt)
{
    ASSERT_NE(clock, nullptr);
    const QString before = clock->ClockTime();
    QTest::mouseClick(clock, Qt::LeftButton, Qt::NoModifier, clock->rect().center());
    EXPECT_EQ(window.selectedControl(), clock);
    EXPECT_EQ(clock->ClockTime(), before);
}

TEST_F(GalleryWindowTest, PanelSetsThroughTheSetterAndTheLogShowsTheNotification)
{
    window.selectControl(clock);
    auto *viewHand = window.findChild<QComboBox *>("editViewHand");
    ASSERT_NE(viewHand, nullptr);
    // Looks the row up by its stored enum value, so the order of the rows doesn't matter.
    const int raised = viewHand->findData(int(stClock::RaisedHands));
    ASSERT_GE(raised, 0);
    EXPECT_TRUE(viewHand->itemText(raised).startsWith("RaisedHands"));
    viewHand->setCurrentIndex(raised);
    // Qt emits activated when a user picks a row, not when code sets the index, so the test has to
    // emit it.
    emit viewHand->activated(raised);
    EXPECT_EQ(clock->ViewHand(), 2);
    EXPECT_TRUE(logged("stClock1: property \"ViewHand\" changed"));
}

// The editor's tooltip must be the control's own published description. The clock and a button are
// tried in turn, as the panel is filled again for each selection.
TEST_F(GalleryWindowTest, PanelShowsEachControlsPropertyHelp)
{
    window.selectControl(clock);
    auto *viewHand = window.findChild<QWidget *>("editViewHand");
    ASSERT_NE(viewHand, nullptr);
    EXPECT_FALSE(viewHand->toolTip().isEmpty());

    auto *button = window.findChild<TarnixButton *>();
    ASSERT_NE(button, nullptr);
    window.selectControl(button);
    auto *caption = window.findChild<QWidget *>("editCaption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->toolTip(), TarnixButton::description("Caption"));
    EXPECT_EQ(caption->toolTip(), "Button Caption");
}

TEST_F(GalleryWindowTest, RunModeClickSetsTheTimeAndTheLogShowsChange)
{
    window.setUserMode(UserMode::RunMode);
    // The exact centre (half the width), where the hour hand goes to 3 o'clock.
    QTest::mouseClick(clock, Qt::LeftButton, Qt::NoModifier, QPoint(clock->width() / 2, clock->height() / 2));
    EXPECT_EQ(clock->ClockTime(), "03:00:00");
    EXPECT_TRUE(logged("stClock1: event Change"));
}

TEST_F(GalleryWindowTest, SavedFormLoadsBackAndABrokenFileChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gallery.json");
    clock->setViewHand(1);
    clock->setClockTime("04:05:06");
    QString error;
    ASSERT_TRUE(window.saveForm(path, &error)) << error.toStdString();

    // Both values are changed after saving, so they can be back after the load only if the file
    // supplied them.
    clock->setViewHand(0);
    clock->setClockTime("11:00:00");
    ASSERT_TRUE(window.loadForm(path, &error)) << error.toStdString();
    EXPECT_EQ(clock->ViewHand(), 1);
    EXPECT_EQ(clock->ClockTime(), "04:05:06");

    const QString broken = dir.filePath("broken.json");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off inside the first control, and naming one that the form does have. The load must fail
    // as a whole, name the file in the error and leave the clock as it was.
    file.write("{\"format\": \"dtr-controls-form\", \"version\": 1, \"controls\": [{\"name\": \"stClock1\"");
    file.close();
    EXPECT_FALSE(window.loadForm(broken, &error));
    EXPECT_TRUE(error.contains("broken.json"));
    EXPECT_EQ(clock->ViewHand(), 1);
}

TEST_F(GalleryWindowTest, DesignModeKeepsTheKeyboardFromTheControls)
{
    auto *save = window.findChild<TarnixButton *>("cmdSave");
    ASSERT_NE(save, nullptr);
    // Brings the button's page to the front, since a widget on a hidden page can't hold the focus.
    // Tab indexes count from 0.
    window.findChild<QTabWidget *>("tabButtons")->setCurrentIndex(2);
    window.findChild<QTabWidget *>("tabPages")->setCurrentIndex(1);
    // The window has to be active for focusWidget to report the button and for the access key to
    // work.
    QApplication::setActiveWindow(&window);
    save->setFocus();
    QSignalSpy clicks(save, &TarnixButton::Click);

    // Designing: space, an arrow and the access key do nothing to the button.
    QTest::keyClick(save, Qt::Key_Space);
    QTest::keyClick(save, Qt::Key_Right);
    // Sent to the window, not the button, because an access key has to find its button from
    // wherever the focus is.
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), save);

    // Running: the same keys reach it.
    window.setUserMode(UserMode::RunMode);
    QTest::keyClick(save, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 2);
    // Comes last because the arrow moves the focus away from the button, which the key tests
    // before it need.
    QTest::keyClick(save, Qt::Key_Right);
    EXPECT_NE(QApplication::focusWidget(), save);
}

// A stored button whose image list is not on the form: loading it while designing brings a
// design-time message, loading it for run mode must not.
class GalleryStartTest : public GalleryWindowTest
{
protected:
    // Writes the form file and switches the window to a tool run before any test calls start, so
    // that a message goes to the log and doesn't open a box that nobody would close.
    GalleryStartTest()
    {
        PropertyBag bag;
        bag.writeProperty("IMGLST", QString("imlNotHere"));
        bag.writeProperty("IMGICON", QString("1"));
        path = dir.filePath("form.json");
        QString error;
        // EXPECT, not ASSERT, because Google Test's fatal checks return from the function and
        // can't be used in a constructor.
        EXPECT_TRUE(FormFile::save(path, {{"cmdSave", "TarnixButton", bag}}, &error));
        window.setToolRun(true);
    }

    int messages() const { return log->findItems("Message", Qt::MatchStartsWith).size(); }

    QTemporaryDir dir;
    QString path;
};

// No message line may appear: if the form were read first, the button would still be in design
// mode and would report the missing image list.
TEST_F(GalleryStartTest, RunAndLoadSwitchesToRunModeBeforeReadingTheForm)
{
    QString error;
    ASSERT_TRUE(window.start(UserMode::RunMode, path, &error)) << error.toStdString();
    EXPECT_EQ(window.findChild<TarnixButton *>("cmdSave")->userMode(), UserMode::RunMode);
    EXPECT_EQ(messages(), 0);
}

// The same file in design mode does bring the message, which also shows that the run mode test's
// count of zero means something.
TEST_F(GalleryStartTest, AToolRunLogsTheMessageInsteadOfWaitingOnABox)
{
    QString error;
    ASSERT_TRUE(window.start(UserMode::DesignMode, path, &error)) << error.toStdString();
    EXPECT_TRUE(logged("Message \"Invalid Image List Control\": First provide a valid Image List name"));
}

TEST_F(GalleryWindowTest, FollowingTheComputersTimeIsNoEdit)
{
    auto *follow = window.findChild<QCheckBox *>("chkFollowTime");
    ASSERT_NE(follow, nullptr);
    const int lines = log->count();
    follow->setChecked(true);
    // Longer than a full second, so the computer's time has moved on at least one second while the
    // box was checked.
    QTest::qWait(1100);
    follow->setChecked(false);
    EXPECT_NE(clock->ClockTime(), "10:08:30");
    // The clock moved, yet neither the log nor the form's changed state may show it; otherwise a
    // running clock would fill the log and make an untouched form look edited.
    EXPECT_EQ(log->count(), lines);
    auto *host = dynamic_cast<FormHost *>(clock->host());
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->isDirty());
}

// Turning to another page must drop the old selection and choose a control on the new page, or the
// panel would edit something the user can't see.
TEST_F(GalleryWindowTest, PanelFollowsTheSelectedPage)
{
    auto *tabs = window.findChild<QTabWidget *>("tabPages");
    window.selectControl(clock);
    tabs->setCurrentIndex(1);
    ASSERT_NE(window.selectedControl(), nullptr);
    EXPECT_NE(window.selectedControl(), clock);
    EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(window.selectedControl()));
}

#include "GalleryWindow.h"

#include "TarnixButton.h"
#include "stClock.h"

#include <QFile>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GalleryWindowTest : public testing::Test
{
protected:
    GalleryWindowTest()
    {
        window.resize(1280, 900);
        window.show();
        clock = window.findChild<stClock *>("stClock1");
        log = window.findChild<QListWidget *>("lstLog");
    }

    bool logged(const QString &line) const
    {
        return !log->findItems(line, Qt::MatchExactly).isEmpty();
    }

    GalleryWindow window;
    stClock *clock = nullptr;
    QListWidget *log = nullptr;
};

} // namespace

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
    auto *viewHand = window.findChild<QSpinBox *>("editViewHand");
    ASSERT_NE(viewHand, nullptr);
    viewHand->setValue(2);
    EXPECT_EQ(clock->ViewHand(), 2);
    EXPECT_TRUE(logged("stClock1: property \"ViewHand\" changed"));
}

TEST_F(GalleryWindowTest, PanelShowsEachControlsPropertyHelp)
{
    window.selectControl(clock);
    auto *viewHand = window.findChild<QSpinBox *>("editViewHand");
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

    clock->setViewHand(0);
    clock->setClockTime("11:00:00");
    ASSERT_TRUE(window.loadForm(path, &error)) << error.toStdString();
    EXPECT_EQ(clock->ViewHand(), 1);
    EXPECT_EQ(clock->ClockTime(), "04:05:06");

    const QString broken = dir.filePath("broken.json");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": \"dtr-controls-form\", \"version\": 1, \"controls\": [{\"name\": \"stClock1\"");
    file.close();
    EXPECT_FALSE(window.loadForm(broken, &error));
    EXPECT_TRUE(error.contains("broken.json"));
    EXPECT_EQ(clock->ViewHand(), 1);
}

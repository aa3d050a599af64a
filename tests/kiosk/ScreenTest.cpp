// The screen as it opens: controls, start-up steps and their failures, site
// colours, the date and the clock.
#include "kiosk/KioskFixture.h"

#include "dtr-kiosk/FullScreenHost.h"
#include "kiosk/SystemColours.h"
#include "platform/ApplicationTitle.h"
#include "platform/DesktopCharacterService.h"

using ::testing::ElementsAre;

// Checks the main form from opening to closing: its layout, the start-up steps, the site colours
// and the clock. open() runs the start-up, so a test prepares its data, reader or breakage first
// and then reads the controls, the message boxes and the fixture's counters. LoadFailureTest runs
// one body for several breakages, and what the screen shows tells how far the start-up came. Clock
// tests set clock.current and fire tmrAnalog by hand, so they wait for no real time.
TEST_F(KioskFixture, FullScreenKeepsTheGridsLook)
{
    frmMain &f = open();
    const QPalette before = screen().mshList->palette();
    FullScreenHost host(&f);
    EXPECT_EQ(host.windowTitle(), QStringLiteral(" DAILY TIME RECORD"));
    // Qt passes a parent's palette down to its children for roles they do not set themselves, so a
    // black host could darken the grid.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Mid, QPalette::Dark, QPalette::Base})
        EXPECT_EQ(screen().mshList->palette().color(role), before.color(role)) << role;
    // The host's own surface is black around the screen.
    host.resize(1400, 900);
    // grab() renders the host without showing it. At 1400 by 900 it is larger than the 1057 by 741
    // form, which leaves a margin for the pixel at (5, 5).
    const QImage shot = host.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::black));
    // Takes the form out again before the local host is destroyed. A Qt parent deletes its
    // children, and the fixture still holds this form.
    f.setParent(nullptr);
}

TEST_F(KioskFixture, OpensWithTheDesignedWindowAndControls)
{
    frmMain &f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" DAILY TIME RECORD"));
    EXPECT_EQ(f.size(), QSize(1057, 741));
    struct Expected
    {
        const char *name;
        QRect geometry;
    } controls[] = {
        {"Frame5(2)", QRect(488, 160, 533, 19)},   {"picLogs", QRect(24, 16, 449, 481)},
        {"picInfo", QRect(328, 193, 691, 257)},    {"txtFileValue(0)", QRect(180, 16, 107, 32)},
        {"lblFileValue(1)", QRect(179, 51, 333, 32)}, {"mshList", QRect(322, 186, 700, 267)},
        {"lblInfo", QRect(32, 668, 987, 35)},      {"lblTimeToday", QRect(34, 514, 966, 153)},
        {"lblTimeToday2", QRect(32, 520, 974, 153)},
    };
    for (const Expected &c : controls) {
        // Found by object name, with the index in brackets as part of the name. The rectangles are
        // relative to each control's own parent, not to the window.
        auto *w = f.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), c.geometry) << c.name;
    }
    EXPECT_TRUE(screen().picLogs->isHidden());
    EXPECT_TRUE(screen().picInfo->isHidden());
    EXPECT_TRUE(screen().lblImageNotFound->isHidden());
    EXPECT_EQ(number()->maxLength(), 10);
    // Windowed controls lie above the labels of the same container.
    QWidget *window = &f;
    // Qt keeps sibling widgets in stacking order in this list, so a higher index means nearer to
    // the front. From back to front the order must be lblTimeToday2, lblTimeToday, mshList.
    const QObjectList children = window->children();
    EXPECT_GT(children.indexOf(screen().mshList), children.indexOf(screen().lblTimeToday));
    EXPECT_GT(children.indexOf(screen().lblTimeToday), children.indexOf(screen().lblTimeToday2));
    EXPECT_GT(children.indexOf(screen().Frame5(2)), children.indexOf(screen().picLogs));
}

TEST_F(KioskFixture, LoadStepsRunInOrderAndLeaveTheIdleScreen)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    // One hour before the fixture's clock, so it is recent enough for the grid to show it right
    // after the start-up.
    addPunch("10234", clock.current.addSecs(-3600), "1");
    frmMain &f = open();
    EXPECT_EQ(clockSyncs, 1);
    EXPECT_THAT(characters.loads, ElementsAre("GENIE genie.acs"));
    EXPECT_THAT(characters.genie.calls, ElementsAre("language 1033", "move 870,440"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(f.WallpaperPath(), QDir(appFolder.path()).filePath("Wallpaper/Halcor.jpg"));
    EXPECT_EQ(f.backgroundPicture().size(), QSize(1076, 768));
    EXPECT_EQ(screen().lblDateToday->text(), QStringLiteral("Today is Friday - March 05, 2027"));
    EXPECT_EQ(screen().lblTimeToday->text(), QStringLiteral("07:58:06 AM"));
    EXPECT_EQ(screen().lblTransType->text(), QString());
    EXPECT_EQ(screen().mshList->textMatrix(0, 0), QStringLiteral(" DATE "));
    EXPECT_EQ(screen().mshList->textMatrix(1, 3), QStringLiteral("10234"));
    EXPECT_EQ(back(screen().lblInfo), SystemColours::buttonFace());
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Press / for TIME IN and * for TIME OUT."));
    // Guards the two lines below, which expect the reader to be opened once and subscribed to
    // once.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->opens, 1);
    EXPECT_EQ(reader->subscribes, 1);
}

TEST_F(KioskFixture, WithoutAReaderTheLastStepSaysSo)
{
    // Has to be emptied before open(), because the start-up connects the reader as its last step.
    // The clock must run all the same, while the five-second timer stays off.
    readerLink = {};
    open();
    EXPECT_EQ(back(screen().lblInfo), QColor(255, 0, 0));
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Device disconnected. Check connection."));
    EXPECT_TRUE(timers["tmrAnalog"].enabled);
    EXPECT_FALSE(timers["tmrList"].enabled);
}

struct LoadFailure
{
    const char *name;
    // Runs on the fixture before open(), so the damage is in place when the start-up reaches the
    // step concerned.
    std::function<void(KioskFixture &)> breakIt;
    // A prefix, because the rest of the message can vary, for instance with the file's path.
    const char *boxStartsWith;
    bool datedAndColoured;   // the steps after the picture ran
};

// Joins the kiosk fixture with a parameter. GoogleTest builds a new fixture for each entry, so one
// breakage cannot leak into the next.
class LoadFailureTest : public KioskFixture, public ::testing::WithParamInterface<LoadFailure>
{
};

TEST_P(LoadFailureTest, LeavesTheRemainingStepsOutAndSaysWhy)
{
    GetParam().breakIt(*this);
    open();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QString::fromLatin1(GetParam().boxStartsWith)))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(boxes.shown[0].title, applicationTitle());
    // A complete start-up empties this label, as LoadStepsRunInOrderAndLeaveTheIdleScreen expects.
    // "VERIFY" still standing shows that the start-up broke off.
    EXPECT_EQ(screen().lblTransType->text(), QStringLiteral("VERIFY"));
    // "Date Today" is the text before the date step replaces it. Failures of the character file or
    // the wallpaper come before that step and leave it; a failure of the logs comes after it.
    EXPECT_EQ(screen().lblDateToday->text() != QStringLiteral("Date Today"), GetParam().datedAndColoured);
    // This holds for the wallpaper cases too: the form has a background of full size even when the
    // file cannot be loaded.
    EXPECT_EQ(form->backgroundPicture().size(), QSize(1076, 768));
    // The clock goes on whatever failed.
    EXPECT_TRUE(timers["tmrAnalog"].fire());
    EXPECT_EQ(screen().lblTimeToday->text(), QStringLiteral("07:58:06 AM"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LoadFailureTest,
    ::testing::Values(
        LoadFailure{"CharacterFileMissing",
                    [](KioskFixture &fixture) { fixture.characters.loadError = QStringLiteral("The character file is missing."); },
                    "The character file is missing.", false},
        LoadFailure{"WallpaperMissing",
                    [](KioskFixture &fixture) { QFile::remove(fixture.appFolder.filePath("Wallpaper/Halcor.jpg")); },
                    "File not found: ", false},
        LoadFailure{"WallpaperNotAPicture",
                    [](KioskFixture &fixture) {
                        // The file exists but holds no image, which must give another message than
                        // a missing file. It is closed at the end of the lambda, so the text is on
                        // disk before open() reads it.
                        QFile f(fixture.appFolder.filePath("Wallpaper/Halcor.jpg"));
                        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                        f.write("not a picture");
                    },
                    "Invalid picture: ", false},
        LoadFailure{"LogsProcedureFails",
                    [](KioskFixture &fixture) { fixture.payroll.exec(QStringLiteral("DROP TABLE tbcHandPunch")); }, "", true}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(KioskFixture, MissingCharacterFileFailsWithTheRealService)
{
    DesktopCharacterService real(appFolder.path());
    // The file is not in the folder yet, so this first load must fail; the same call succeeds once
    // it has been written.
    EXPECT_FALSE(real.load("GENIE", "genie.acs").ok());
    QFile file(appFolder.filePath("genie.acs"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "dtr-character", "version": 1, "name": "GENIE"})");
    // Closing flushes the buffered text; load() might otherwise read an empty file.
    file.close();
    EXPECT_TRUE(real.load("GENIE", "genie.acs").ok());
    // Loaded as "GENIE" and found as "genie", so the case of the name does not matter here.
    EXPECT_NE(real.character("genie"), nullptr);
    EXPECT_FALSE(real.load("MERLIN", "genie.acs").ok()) << "the file holds another character";
}

TEST_F(KioskFixture, SiteColourSets)
{
    const QColor green(0, 128, 0);
    struct Case
    {
        const char *site;
        QColor upper, lower, bars, fields;
    } cases[] = {
        {"ORV", QColor(0, 0, 0), QColor(255, 255, 255), SystemColours::highlight(), QColor(0, 0, 128)},
        {"GIRT", QColor(0, 0, 0), QColor(255, 255, 255), SystemColours::highlight(), QColor(0, 0, 128)},
        {"TELB", QColor(0, 0, 0), QColor(0, 0, 255), SystemColours::highlight(), QColor(0, 0, 128)},
        {"WUK", SystemColours::menuText(), SystemColours::buttonFace(), SystemColours::highlight(), QColor(0, 0, 128)},
        {"PASKEN", QColor(0, 64, 0), QColor(128, 255, 128), green, green},
        {"pasken", QColor(0, 0, 0), QColor(255, 255, 255), SystemColours::highlight(), QColor(0, 0, 128)},
    };
    // The last two cases show that the site name is case-sensitive: "PASKEN" gets its green set,
    // while "pasken" gets the same colours as ORV.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.site);
        open(QString::fromLatin1(c.site));
        EXPECT_EQ(fore(screen().lblTimeToday), c.upper);
        EXPECT_EQ(fore(screen().lblTimeToday2), c.lower);
        EXPECT_EQ(back(screen().Frame5(1)), c.bars);
        EXPECT_EQ(back(screen().Frame5(2)), c.bars);
        EXPECT_EQ(fore(number()), c.fields);
        EXPECT_EQ(fore(screen().lblFileValue(2)), c.fields);
    }
}

TEST_F(KioskFixture, ClockTickLetsEventsRunWritesTheTextsAndSyncsAtTheFixedTimes)
{
    open();
    struct Case
    {
        QTime at;
        QString shown;
        // Synchronising happens at 02:00, 09:00 and 15:00 to the second: 15:00:00 does it,
        // 15:00:01 does not, and 14:00 shows that the 02:00 rule means the morning.
        bool syncs;
    } cases[] = {
        {QTime(2, 0, 0), QStringLiteral("02:00:00 AM"), true},
        {QTime(14, 0, 0), QStringLiteral("02:00:00 PM"), false},
        {QTime(9, 0, 0), QStringLiteral("09:00:00 AM"), true},
        {QTime(15, 0, 0), QStringLiteral("03:00:00 PM"), true},
        {QTime(15, 0, 1), QStringLiteral("03:00:01 PM"), false},
        {QTime(0, 0, 0), QStringLiteral("12:00:00 AM"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Clears the synchronisation done by open() or by the previous case, so that the count
        // below belongs to this tick.
        clockSyncs = 0;
        const int runsBefore = pendingEvents.runs;
        // Something that runs at the pending-events point sees the old texts.
        QString seen;
        // Each case has another time than the one before, so finding the new text here would mean
        // that the labels were written before the events ran.
        pendingEvents.duringRun = [&] { seen = screen().lblTimeToday->text(); };
        clock.current = QDateTime(QDate(2026, 12, 14), c.at);
        timers["tmrAnalog"].fire();
        EXPECT_EQ(pendingEvents.runs, runsBefore + 1);
        EXPECT_NE(seen, c.shown);
        EXPECT_EQ(screen().lblTimeToday->text(), c.shown);
        EXPECT_EQ(screen().lblTimeToday2->text(), c.shown);
        EXPECT_EQ(screen().lblDateToday->text(), QStringLiteral("Today is Monday - December 14, 2026"));
        EXPECT_EQ(clockSyncs, c.syncs ? 1 : 0);
    }
    // The callback refers to the loop's local string, which no longer exists; a later run of
    // pending events would write to it.
    pendingEvents.duringRun = {};
}

TEST_F(KioskFixture, ClosingSynchronisesTheClockOnce)
{
    frmMain &f = open();
    clockSyncs = 0;
    f.close();
    // Closing an already closed form must not synchronise a second time.
    f.close();
    EXPECT_EQ(clockSyncs, 1);
}

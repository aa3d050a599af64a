// What each timer tick does to the screen.
#include "kiosk/KioskFixture.h"

#include "kiosk/SystemColours.h"

// Fires the kiosk's timers by hand and checks what each tick clears, hides or leaves alone.
// tmrList is the five-second timer, tmrMessage the seven-second one and tmrLogs the eleven-second
// one. Tests bring the screen into a state by typing and calling Process(), or set up the controls
// and timers directly. After a punch the first two timers switch themselves off, while tmrLogs
// goes on ticking.
TEST_F(KioskFixture, FiveSecondTickDoesNothingBeforeAnyTransaction)
{
    open();
    screen().lblInfo->setText(QStringLiteral("DEVICE CONNECTED."));
    timers["tmrList"].setEnabled(true);
    timers["tmrList"].fire();
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("DEVICE CONNECTED."));
    // With no transaction yet the tick leaves even its own timer on, unlike the tick after a
    // punch.
    EXPECT_TRUE(timers["tmrList"].enabled);
}

TEST_F(KioskFixture, AfterAPunchTheFiveSecondTickKeepsTheNumberAndTheSevenSecondTickEmptiesIt)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    setPhoto("10234", jpegBytes());
    open();
    type("/10234");
    form->session().Process();
    // A keyed punch brings no fingerprint, so a blank picture is put in to give the tick something
    // to remove.
    screen().imgFingerPrint->setPicture(QImage(10, 10, QImage::Format_RGB32));
    ASSERT_EQ(screen().lblInfo->text(), QStringLiteral("Successfully Timed In!"));

    EXPECT_TRUE(timers["tmrList"].fire());
    // Must be checked before the next timer fires, since the seven-second tick is the one that
    // empties the number.
    EXPECT_EQ(number()->text(), QStringLiteral("10234"));
    EXPECT_EQ(screen().lblFileValue(1)->text(), QString());
    EXPECT_FALSE(screen().imgPhoto->hasPicture());
    EXPECT_FALSE(screen().imgFingerPrint->hasPicture());
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Press / for TIME IN and * for TIME OUT."));
    EXPECT_EQ(back(screen().lblInfo), SystemColours::buttonFace());
    EXPECT_FALSE(timers["tmrList"].enabled);
    EXPECT_EQ(screen().lblTransType->text(), QStringLiteral("IN"));

    EXPECT_TRUE(timers["tmrMessage"].fire());
    EXPECT_EQ(number()->text(), QString());
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Press / for TIME IN and * for TIME OUT."));
    EXPECT_FALSE(timers["tmrMessage"].enabled);
    // Neither tick resets the transaction type, although the prompt asks for a key again.
    EXPECT_EQ(screen().lblTransType->text(), QStringLiteral("IN"));
}

TEST_F(KioskFixture, FiveSecondTickHidesAPendingQuestion)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    // A time-in earlier on the same day makes the next one raise a question in picInfo.
    addPunch("10234", QDateTime(QDate(2027, 3, 5), QTime(6, 0, 0)), "1");
    open();
    type("/10234");
    timers["tmrList"].setEnabled(true);   // left running from before
    form->session().Process();
    // Without a visible question the last check would pass without proving anything.
    ASSERT_FALSE(screen().picInfo->isHidden());
    timers["tmrList"].fire();
    EXPECT_TRUE(screen().picInfo->isHidden());
}

TEST_F(KioskFixture, ElevenSecondTickHidesThePanelsDetachesTheRecordAndKeepsTicking)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    addPunch("10234", QDateTime(QDate(2027, 3, 4), QTime(8, 0, 0)), "1");
    open();
    type("-10234");
    form->session().Process();
    ASSERT_GT(screen().mshLogs->rows(), 1);
    // The second round finds the record already detached and picLogs already hidden, and must
    // still hide the picInfo shown again below.
    for (int tick = 0; tick < 2; ++tick) {
        screen().picInfo->show();
        EXPECT_TRUE(timers["tmrLogs"].fire());
        EXPECT_TRUE(screen().picLogs->isHidden());
        EXPECT_TRUE(screen().picInfo->isHidden());
        EXPECT_FALSE(screen().lblTimeToday->isHidden());
        EXPECT_FALSE(screen().lblTimeToday2->isHidden());
        EXPECT_EQ(screen().mshLogs->textMatrix(1, 0), QString());
        EXPECT_TRUE(timers["tmrLogs"].enabled);
    }
}

TEST_F(KioskFixture, KeyOnTheRecordPanelHidesItAndLeavesItsTimer)
{
    open();
    screen().picLogs->show();
    screen().lblTimeToday->hide();
    timers["tmrLogs"].setEnabled(true);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent() delivers at once and does not take ownership, so the key event can live on the
    // stack.
    QApplication::sendEvent(screen().picLogs, &key);
    EXPECT_TRUE(screen().picLogs->isHidden());
    EXPECT_FALSE(screen().lblTimeToday->isHidden());
    // The timer runs on, so its next tick will find the panel already hidden.
    EXPECT_TRUE(timers["tmrLogs"].enabled);
}

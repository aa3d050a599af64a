/*
 * Moves the clock's hands with the mouse and checks the resulting time. The drag cases feed a list
 * of angles through the fixture's pressAt, which sets the time from a point and redraws, so each
 * press is judged against the one before it. The remaining tests send real Qt mouse events to the
 * shown widget and cover the exact centre, the moment Change is raised, held buttons and the
 * disabled state.
 */
#include "controls/clock/ClockFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <vector>

namespace {

// Inside the hour hand's reach (0.6 × 100) and outside it.
const double HourZone = 30;
const double MinuteZone = 85;

struct DragCase
{
    const char *name;
    const char *startTime;
    std::vector<double> angles; // successive presses, degrees clockwise from 12
    // Distance from the centre, which selects the hand: HourZone moves the hour hand, MinuteZone
    // the minute hand.
    double zone;
    float hours;
    float minutes;
};

void PrintTo(const DragCase &c, std::ostream *os) { *os << c.name; }

class ClockDrag : public ClockFixture, public testing::WithParamInterface<DragCase>
{
};

} // namespace

TEST_P(ClockDrag, HandsFollowThePressesAcrossTwelve)
{
    const DragCase &c = GetParam();
    clock->setClockTime(c.startTime);
    // The presses must run in order on one clock, because a crossing of twelve shows only between
    // two successive positions.
    for (double angle : c.angles)
        pressAt(at(angle, c.zone));
    // Single precision: 23 + 2/60 + 1 - 24 is not exactly 2/60.
    EXPECT_NEAR(clock->hours(), c.hours, 1e-4);
    EXPECT_EQ(clock->minutes(), c.minutes);
    // The start times end in :45, so zero seconds here proves that a press clears them.
    EXPECT_EQ(clock->seconds(), 0.0f);
    EXPECT_TRUE(clock->ClockTime().endsWith(":00"));
}

// An hour hand angle divided by 30 gives the hour: 105 is 3.5, so 30 minutes, and 95 is 3.17, so
// 10 minutes. Which half of the day results depends on the path: from 5, going 315, 345, 15 gives
// 10.5, 11.5, 12.5, while jumping straight to 345 and then 15 ends at 0.5.
INSTANTIATE_TEST_SUITE_P(
    HourHand, ClockDrag,
    testing::Values(
        DragCase{"MorningStaysMorning", "05:06:45", {75, 105}, HourZone, 3.5f, 30},
        DragCase{"ElevenBecomesTwelve", "05:06:45", {315, 345, 15}, HourZone, 12.5f, 30},
        DragCase{"TwentyThreeBecomesZero", "05:06:45", {345, 15}, HourZone, 0.5f, 30},
        DragCase{"TwelveBecomesEleven", "05:06:45", {315, 345, 15, 345}, HourZone, 11.5f, 30},
        DragCase{"ZeroBecomesTwentyThree", "05:06:45", {15, 345}, HourZone, 23.5f, 30},
        DragCase{"AfternoonStaysAfternoon", "05:06:45", {315, 345, 15, 75}, HourZone, 14.5f, 30},
        DragCase{"MinutesFromTheHourHandPosition", "05:06:45", {95}, HourZone, 95.0f / 30, 10}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// A minute hand angle divided by 6 gives the minute: 348 is 58 and 12 is 2. Going from 348 to 12
// adds an hour, so 10:30 ends at 11:02, and going from 12 to 348 takes one away, giving 9:58. Both
// wrap at midnight.
INSTANTIATE_TEST_SUITE_P(
    MinuteHand, ClockDrag,
    testing::Values(
        DragCase{"WithinTheHourKeepsTheHour", "10:30:45", {90, 180}, MinuteZone, 10.5f, 30},
        DragCase{"ForwardPastTwelveAddsAnHour", "10:30:45", {330, 348, 12}, MinuteZone, 11 + 2.0f / 60, 2},
        DragCase{"BackPastTwelveTakesAnHour", "10:30:45", {12, 348}, MinuteZone, 9 + 58.0f / 60, 58},
        DragCase{"ForwardPastMidnight", "23:30:45", {330, 348, 12}, MinuteZone, 2.0f / 60, 2},
        DragCase{"BackPastMidnight", "00:30:45", {12, 348}, MinuteZone, 23 + 58.0f / 60, 58},
        // The previous minute starts as 0, so a first press just before 12 counts as going back.
        DragCase{"FirstPressBeforeTwelveTakesAnHour", "10:30:45", {348}, MinuteZone, 9 + 58.0f / 60, 58}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(ClockFixture, PressAtTheCentreSetsThreeOClock)
{
    clock->setClockTime("10:20:30");
    QTest::mousePress(clock, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_FLOAT_EQ(clock->hours(), 3);
    EXPECT_EQ(clock->minutes(), 0);
    EXPECT_EQ(clock->ClockTime(), "03:00:00");
}

// A handler of Change that reads ClockTime still gets the old text; the new text is there once the
// press has been handled. The right button sets the time just as the left one does.
TEST_F(ClockFixture, ChangeFromTheMouseComesBeforeClockTimeHoldsTheNewTime)
{
    clock->setClockTime("10:20:30");
    QStringList seenInChange;
    QObject::connect(clock, &stClock::Change, [&] { seenInChange.append(clock->ClockTime()); });
    QTest::mousePress(clock, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(seenInChange, QStringList({"10:20:30"}));
    EXPECT_EQ(clock->ClockTime(), "03:00:00");
}

TEST_F(ClockFixture, MoveSetsTheTimeOnlyWhileAButtonIsHeldAndNeverWhenDisabled)
{
    clock->setClockTime("10:20:30");
    const QPointF sixOClock = at(180, HourZone);
    // Builds the move by hand so that the held buttons can be chosen. The event's own button is
    // NoButton, since a move isn't caused by a press.
    auto move = [&](Qt::MouseButtons held) {
        QMouseEvent event(QEvent::MouseMove, sixOClock, clock->mapToGlobal(sixOClock), Qt::NoButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(clock, &event);
    };
    move(Qt::NoButton);
    EXPECT_EQ(clock->ClockTime(), "10:20:30");
    move(Qt::LeftButton);
    EXPECT_EQ(clock->ClockTime(), "06:00:00");

    // The move before this left 06:00:00, so the time is put back before the disabled clock is
    // tried with a held move and a press.
    clock->setClockTime("10:20:30");
    clock->setEnabled(false);
    move(Qt::LeftButton);
    QTest::mousePress(clock, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(clock->ClockTime(), "10:20:30");
}

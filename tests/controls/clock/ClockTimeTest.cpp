/*
 * Sets the clock from text and checks the numbers it reads, the text it shows back and the order
 * of its notifications. The parse cases share one test body, which also expects exactly one Change
 * per call, even for text without numbers.
 */
#include "controls/clock/ClockFixture.h"

#include <QSignalSpy>

namespace {

struct ParseCase
{
    const char *name;
    const char *set;
    float hours;
    float minutes;
    float seconds;
    const char *shown;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

class ClockTimeParse : public ClockFixture, public testing::WithParamInterface<ParseCase>
{
};

} // namespace

TEST_P(ClockTimeParse, FieldsAreReadByPositionWithoutRangeChecks)
{
    const ParseCase &c = GetParam();
    QSignalSpy changes(clock, &stClock::Change);
    clock->setClockTime(c.set);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_FLOAT_EQ(clock->hours(), c.hours);
    EXPECT_FLOAT_EQ(clock->minutes(), c.minutes);
    EXPECT_FLOAT_EQ(clock->seconds(), c.seconds);
    EXPECT_EQ(clock->ClockTime(), c.shown);
}

// The text is brought to eight characters and each field is read from a fixed place, not split at
// the colons. So "7:30" gives hour 7 from "7:" but minute 0 from the fourth and fifth characters,
// "0 ". Minutes above 59 stay as they are and still count into the hours: 10 + 75/60 = 11.25,
// shown as 11:75:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTimeParse,
    testing::Values(
        ParseCase{"Plain", "10:08:30", 10 + 8.0f / 60, 8, 30, "10:08:30"},
        ParseCase{"ShortTextPaddedAndReadByPosition", "7:30", 7, 0, 0, "07:00:00"},
        ParseCase{"MinutesBeyondTheHourCarryIntoHours", "10:75:00", 11.25f, 75, 0, "11:75:00"},
        ParseCase{"LongTextCutToEightCharacters", "12:34:56789", 12 + 34.0f / 60, 34, 56, "12:34:56"},
        ParseCase{"BlanksInsideFieldsIgnored", " 9: 5: 7", 9 + 5.0f / 60, 5, 7, "09:05:07"},
        ParseCase{"FieldsWithoutNumbersAreZero", "ab:cd:ef", 0, 0, 0, "00:00:00"},
        ParseCase{"EmptyText", "", 0, 0, 0, "00:00:00"},
        ParseCase{"FractionInAField", "1.:30:00", 1.5f, 30, 0, "01:30:00"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// The host hears of the new value first, then listeners of Change. Both go into one list, because
// separate counters would not show the order.
TEST_F(ClockFixture, SettingClockTimeNotifiesTheHostBeforeChange)
{
    QStringList order;
    QObject::connect(&host, &FormHost::controlPropertyChanged,
                     [&](HostedControl *, const QString &key) { order.append("notify " + key); });
    QObject::connect(clock, &stClock::Change, [&] { order.append("Change"); });
    clock->setClockTime("01:02:03");
    EXPECT_EQ(order, QStringList({"notify ClockTime", "Change"}));
}

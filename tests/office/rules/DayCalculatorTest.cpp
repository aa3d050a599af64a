// The day's result from punches, schedule, calendar and rounding: a table of days, each checked
// figure by figure against what the site's payroll expects (docs/timesheet.md, worked examples).
#include "office/rules/DayCalculator.h"
#include "office/rules/HolidayCalendar.h"
#include "office/rules/ScheduleBook.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Runs DayCalculator over a table of single days and compares its kind, its minute figures and its
// no-schedule mark with results worked by hand. For each DayCase the schedule book and the holiday
// calendar are built anew, punchesOf() turns the short punch texts into times, the book picks the
// schedule for employee, department and date, and compute() joins them under the case's rounding.
// The expected figures rest on the shifts defined here, so changing a shift's times, grace, break
// or cap changes the results of the cases that use it. Two smaller tests check Shift and
// RoundingPolicy on their own.
struct Expected
{
    DayResult::Kind kind;
    // The table fills these by position and all are int, so a changed order would compile and
    // compare the wrong figures. Worked equals regular plus overtime unless the cap cuts in: 08:00
    // to 23:00 less 60 is 840 worked, 480 regular and 240 overtime, with 120 in neither.
    int scheduled, worked, regular, late, undertime, overtime, night, breakDeducted;
};

struct DayCase
{
    const char *name;
    const char *empNum;
    const char *department;
    QDate date;
    QStringList punches; // "I 08:00" or "O 17:00"; "+" before the time: the next day
    RoundingPolicy rounding;
    Expected expected;
    // The default lets table rows with a schedule leave this last value out.
    bool noSchedule = false;
};

// Nine hours less the 60 minute break give the 480 scheduled minutes of the table.
Shift dayShift()
{
    Shift s;
    s.code = QStringLiteral("DAY");
    s.start = QTime(8, 0);
    s.end = QTime(17, 0);
    // Within the grace nothing counts as late, but the minutes are still missing from the work: an
    // IN at 08:04 gives late 0 and worked 476. Beyond it the whole delay counts, so 08:10 is 10
    // late, not 5.
    s.lateGraceMinutes = 5;
    s.earlyGraceMinutes = 5;
    s.breakMinutes = 60;
    // Staying until 23:00 would be 360 minutes past the end; overtime stops at 240.
    s.overtimeCapMinutes = 240;
    return s;
}

// The end lies before the start, which places it on the next day. The span is 480 minutes, and 450
// remain after the break.
Shift nightShift()
{
    Shift s;
    s.code = QStringLiteral("NIGHT");
    s.start = QTime(22, 0);
    s.end = QTime(6, 0);
    s.breakKind = Shift::BreakKind::ByWorkedTime;
    s.breakMinutes = 30;
    // The break of 30 minutes depends on the time worked, with 360 as the threshold. The night
    // figure is not reduced by it: 22:00 to 06:00 gives 450 worked but 480 night.
    s.breakAfterMinutes = 360;
    return s;
}

// Overtime here starts from the minutes worked, not from the shift's end. 09:00 to 19:00 less 60
// is 540 worked, so 60 are overtime; 07:00 to 21:00 counts from 09:00, gives 660 worked and is
// capped at 120 instead of 180.
Shift flexShift()
{
    Shift s;
    s.code = QStringLiteral("FLEX");
    s.start = QTime(9, 0);
    s.end = QTime(18, 0);
    s.breakMinutes = 60;
    s.overtimeKind = Shift::OvertimeKind::AfterWorkedTime;
    s.overtimeAfterMinutes = 480;
    s.overtimeCapMinutes = 120;
    return s;
}

// Indexes 0 to 4 take the first code, 5 and 6 the second. An empty code stands for a day without a
// shift, which the table expects as a rest day.
WorkWeek weekOf(const QString &weekdays, const QString &weekend)
{
    WorkWeek week;
    for (int day = 0; day < 7; ++day)
        week.shiftCodes[size_t(day)] = day < 5 ? weekdays : weekend;
    return week;
}

// The shifts carry the codes that the weeks refer to. E1 and E3 have no assignment and fall back
// to their department's week, while department X has no week and so yields the no-schedule cases.
ScheduleBook schedules()
{
    ScheduleBook book;
    book.addShift(dayShift());
    book.addShift(nightShift());
    book.addShift(flexShift());
    book.setDepartmentWeek(QStringLiteral("D"), weekOf(QStringLiteral("DAY"), QString()));
    book.setDepartmentWeek(QStringLiteral("N"), weekOf(QStringLiteral("NIGHT"), QStringLiteral("NIGHT")));
    book.setDepartmentWeek(QStringLiteral("F"), weekOf(QStringLiteral("FLEX"), QString()));
    // E7 of department D works nights for one week.
    book.addAssignment({QStringLiteral("E7"), QDate(2026, 3, 9), QDate(2026, 3, 13), weekOf(QStringLiteral("NIGHT"), QString())});
    return book;
}

// An empty last field makes the holiday count for the site asked about, while "WUK" limits it. The
// test asks for "ORV", so 2026-04-06 stays a working day and a day without punches is an absence.
HolidayCalendar calendar()
{
    HolidayCalendar holidays;
    holidays.add({QDate(2026, 4, 3), QStringLiteral("regular"), QStringLiteral("Good Friday"), QString()});
    holidays.add({QDate(2026, 4, 6), QStringLiteral("special"), QStringLiteral("Town day"), QStringLiteral("WUK")});
    return holidays;
}

RoundingPolicy rounding(RoundingPolicy::Mode mode, int minutes, RoundingPolicy::Direction direction)
{
    RoundingPolicy policy;
    policy.mode = mode;
    policy.minutes = minutes;
    policy.direction = direction;
    return policy;
}

// Expects one letter, one blank and then the time. With the date 2026-03-02, "O +06:00" becomes an
// OUT on 2026-03-03 at 06:00.
QList<DayPunch> punchesOf(QDate date, const QStringList &texts)
{
    QList<DayPunch> punches;
    for (const QString &text : texts) {
        QString time = text.mid(2);
        QDate on = date;
        if (time.startsWith(QLatin1Char('+'))) {
            on = date.addDays(1);
            // The plus sign has to go before parsing, because "HH:mm" would not accept it and the
            // time would be invalid.
            time.remove(0, 1);
        }
        punches << DayPunch{QDateTime(on, QTime::fromString(time, QStringLiteral("HH:mm"))), text.startsWith(QLatin1Char('I'))};
    }
    return punches;
}

using K = DayResult::Kind;
using M = RoundingPolicy::Mode;
using Dir = RoundingPolicy::Direction;
// The default policy, under which the table expects figures exact to the minute, such as 476.
const RoundingPolicy kNone;

// 2026-03-02 is a Monday; in Berlin the clocks go forward in the night to 2026-03-29 and back in
// the night to 2026-10-25.
const DayCase kDays[] = {
    // name, employee, department, date, punches, rounding,
    //   {kind, scheduled, worked, regular, late, undertime, overtime, night, break}
    {"on time", "E1", "D", QDate(2026, 3, 2), {"I 08:00", "O 17:00"}, kNone, {K::WorkingDay, 480, 480, 480, 0, 0, 0, 0, 60}},
    {"late within the grace", "E1", "D", QDate(2026, 3, 2), {"I 08:04", "O 17:00"}, kNone, {K::WorkingDay, 480, 476, 476, 0, 0, 0, 0, 60}},
    {"late beyond the grace counts whole", "E1", "D", QDate(2026, 3, 2), {"I 08:10", "O 17:00"}, kNone, {K::WorkingDay, 480, 470, 470, 10, 0, 0, 0, 60}},
    {"IN before the shift's start counts from the start", "E1", "D", QDate(2026, 3, 2), {"I 07:30", "O 17:00"}, kNone, {K::WorkingDay, 480, 480, 480, 0, 0, 0, 0, 60}},
    {"early OUT is undertime", "E1", "D", QDate(2026, 3, 2), {"I 08:00", "O 16:00"}, kNone, {K::WorkingDay, 480, 420, 420, 0, 60, 0, 0, 60}},
    {"overtime only after the shift's end", "E1", "D", QDate(2026, 3, 2), {"I 06:00", "O 18:30"}, kNone, {K::WorkingDay, 480, 570, 480, 0, 0, 90, 0, 60}},
    {"late, then staying: late and overtime both", "E1", "D", QDate(2026, 3, 2), {"I 10:00", "O 19:00"}, kNone, {K::WorkingDay, 480, 480, 360, 120, 0, 120, 0, 60}},
    {"overtime capped, night from 22:00", "E1", "D", QDate(2026, 3, 2), {"I 08:00", "O 23:00"}, kNone, {K::WorkingDay, 480, 840, 480, 0, 0, 240, 60, 60}},
    {"overtime after worked hours", "E3", "F", QDate(2026, 3, 2), {"I 09:00", "O 19:00"}, kNone, {K::WorkingDay, 480, 540, 480, 0, 0, 60, 0, 60}},
    {"overtime after worked hours, capped", "E3", "F", QDate(2026, 3, 2), {"I 07:00", "O 21:00"}, kNone, {K::WorkingDay, 480, 660, 480, 0, 0, 120, 0, 60}},
    {"forgotten OUT", "E1", "D", QDate(2026, 3, 2), {"I 08:00"}, kNone, {K::Incomplete, 480, 0, 0, 0, 0, 0, 0, 0}},
    {"OUT without IN", "E1", "D", QDate(2026, 3, 2), {"O 17:00"}, kNone, {K::Incomplete, 480, 0, 0, 0, 0, 0, 0, 0}},
    {"IN pressed twice", "E1", "D", QDate(2026, 3, 2), {"I 08:00", "I 08:01", "O 17:00"}, kNone, {K::WorkingDay, 480, 480, 480, 0, 0, 0, 0, 60}},
    {"split day: the punched lunch is the break", "E1", "D", QDate(2026, 3, 2), {"I 08:00", "O 12:00", "I 13:00", "O 17:00"}, kNone, {K::WorkingDay, 480, 480, 480, 0, 0, 0, 0, 0}},
    {"split day: a short lunch, the rest deducted", "E1", "D", QDate(2026, 3, 2), {"I 08:00", "O 12:00", "I 12:30", "O 17:00"}, kNone, {K::WorkingDay, 480, 480, 480, 0, 0, 0, 0, 30}},
    {"absent on a working day", "E1", "D", QDate(2026, 3, 3), {}, kNone, {K::Absent, 480, 0, 0, 0, 0, 0, 0, 0}},
    {"rest day", "E1", "D", QDate(2026, 3, 8), {}, kNone, {K::RestDay, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"work on a rest day: all regular", "E1", "D", QDate(2026, 3, 7), {"I 09:00", "O 13:00"}, kNone, {K::RestDay, 0, 240, 240, 0, 0, 0, 0, 0}},
    {"holiday", "E1", "D", QDate(2026, 4, 3), {}, kNone, {K::Holiday, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"work on a holiday: the shift's break", "E1", "D", QDate(2026, 4, 3), {"I 08:00", "O 17:00"}, kNone, {K::Holiday, 0, 480, 480, 0, 0, 0, 0, 60}},
    {"another site's holiday is a working day", "E1", "D", QDate(2026, 4, 6), {}, kNone, {K::Absent, 480, 0, 0, 0, 0, 0, 0, 0}},
    {"night shift across midnight", "E2", "N", QDate(2026, 3, 2), {"I 21:55", "O +06:00"}, kNone, {K::WorkingDay, 450, 450, 450, 0, 0, 0, 480, 30}},
    {"night shift: overtime after 06:00", "E2", "N", QDate(2026, 3, 2), {"I 22:00", "O +07:00"}, kNone, {K::WorkingDay, 450, 510, 450, 0, 0, 60, 480, 30}},
    {"spring-forward night is 7 hours", "E2", "N", QDate(2026, 3, 28), {"I 22:00", "O +06:00"}, kNone, {K::WorkingDay, 390, 390, 390, 0, 0, 0, 420, 30}},
    {"fall-back night is 9 hours", "E2", "N", QDate(2026, 10, 24), {"I 22:00", "O +06:00"}, kNone, {K::WorkingDay, 510, 510, 510, 0, 0, 0, 540, 30}},
    {"own assignment overrides the department", "E7", "D", QDate(2026, 3, 9), {"I 22:00", "O +06:00"}, kNone, {K::WorkingDay, 450, 450, 450, 0, 0, 0, 480, 30}},
    {"after the assignment, the department's week", "E7", "D", QDate(2026, 3, 16), {"I 08:00", "O 17:00"}, kNone, {K::WorkingDay, 480, 480, 480, 0, 0, 0, 0, 60}},
    {"without a schedule: no scheduled time, no break", "E9", "X", QDate(2026, 3, 2), {"I 08:00", "O 17:00"}, kNone, {K::WorkingDay, 0, 540, 540, 0, 0, 0, 0, 0}, true},
    {"without a schedule and no punch", "E9", "X", QDate(2026, 3, 2), {}, kNone, {K::Absent, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    {"punches rounded to the nearest 15", "E1", "D", QDate(2026, 3, 2), {"I 08:07", "O 17:08"}, rounding(M::Punches, 15, Dir::Nearest), {K::WorkingDay, 480, 495, 480, 0, 0, 15, 0, 60}},
    {"punches rounded up to 15", "E1", "D", QDate(2026, 3, 2), {"I 08:01", "O 16:59"}, rounding(M::Punches, 15, Dir::Up), {K::WorkingDay, 480, 465, 465, 15, 0, 0, 0, 60}},
    {"day's total rounded down to 30: overtime cut first", "E1", "D", QDate(2026, 3, 2), {"I 08:00", "O 17:20"}, rounding(M::DayTotal, 30, Dir::Down), {K::WorkingDay, 480, 480, 480, 0, 0, 0, 0, 60}},
};

// Holds no state; it only gives the table's rows a fixture to run through.
class DayCalculatorTest : public ::testing::TestWithParam<DayCase>
{
};

TEST_P(DayCalculatorTest, ComputesTheDay)
{
    const DayCase &c = GetParam();
    const ScheduleBook book = schedules();
    const HolidayCalendar holidays = calendar();
    // The zone decides how long a night is. From 22:00 to 06:00 on the night to 2026-03-29 just
    // 420 minutes pass, 390 after the break; on the night to 2026-10-25 it is 540 and 510.
    const DayCalculator calculator(QTimeZone("Europe/Berlin"), c.rounding);
    // Rounding can act at two points. Punches rounded to the nearest 15 turn 08:07 and 17:08 into
    // 08:00 and 17:15, so 495 minutes are worked and 15 are overtime. Rounding the day's total
    // down to 30 turns 500 into 480 and takes the 20 minutes from overtime.
    const DayResult r = calculator.compute(c.date, punchesOf(c.date, c.punches),
                                           book.on(QString::fromLatin1(c.empNum), QString::fromLatin1(c.department), c.date),
                                           holidays.on(c.date, QStringLiteral("ORV")));
    const Expected &e = c.expected;
    // Comparing the texts makes a failure print readable kinds instead of raw values.
    EXPECT_EQ(DayResult::kindText(r.kind), DayResult::kindText(e.kind));
    EXPECT_EQ(r.noSchedule, c.noSchedule);
    EXPECT_EQ(r.scheduled, e.scheduled) << "scheduled";
    EXPECT_EQ(r.worked, e.worked) << "worked";
    EXPECT_EQ(r.regular, e.regular) << "regular";
    EXPECT_EQ(r.late, e.late) << "late";
    EXPECT_EQ(r.undertime, e.undertime) << "undertime";
    EXPECT_EQ(r.overtime, e.overtime) << "overtime";
    EXPECT_EQ(r.night, e.night) << "night";
    // Only the part of the break not already punched is deducted: a lunch from 12:00 to 12:30
    // leaves 30 of the 60 minutes, one from 12:00 to 13:00 leaves 0.
    EXPECT_EQ(r.breakDeducted, e.breakDeducted) << "break";
}

// GoogleTest allows only letters, digits and underscores in these names and needs them unique, so
// "on time" becomes "on_time". Two case names that differ in punctuation alone would clash.
INSTANTIATE_TEST_SUITE_P(Days, DayCalculatorTest, ::testing::ValuesIn(kDays), [](const auto &param) {
    std::string name;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (const char *p = param.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(ShiftTest, RefusesWhatCannotBeWorked)
{
    Shift zero = dayShift();
    // Equal times are taken as no shift at all, not as one of 24 hours.
    zero.end = zero.start;
    EXPECT_TRUE(zero.problem().contains(QStringLiteral("zero length")));
    Shift longBreak = dayShift();
    // 540 is exactly the span from 08:00 to 17:00, the smallest break that leaves nothing to work.
    longBreak.breakMinutes = 540;
    EXPECT_TRUE(longBreak.problem().contains(QStringLiteral("not shorter than the shift")));
    EXPECT_TRUE(dayShift().problem().isEmpty());
    EXPECT_TRUE(nightShift().problem().isEmpty());
    // The nominal length crosses midnight and still includes the break, hence 480 and not 450.
    EXPECT_EQ(nightShift().nominalMinutes(), 480);
}

// Values are minutes of the day. With a step of 15 the midpoint is 7.5, so 8:07 goes down and 8:08
// goes up, while a value already on a step stays there even when rounding up.
TEST(RoundingPolicyTest, RoundsEachWay)
{
    EXPECT_EQ(rounding(M::Punches, 15, Dir::Nearest).round(8 * 60 + 7), 8 * 60);
    EXPECT_EQ(rounding(M::Punches, 15, Dir::Nearest).round(8 * 60 + 8), 8 * 60 + 15);
    EXPECT_EQ(rounding(M::Punches, 15, Dir::Up).round(8 * 60), 8 * 60);
    EXPECT_EQ(rounding(M::Punches, 15, Dir::Up).round(8 * 60 + 1), 8 * 60 + 15);
    EXPECT_EQ(rounding(M::Punches, 15, Dir::Down).round(8 * 60 + 14), 8 * 60);
    // A step of 0 has no multiples to round to, so the policy must report a problem.
    EXPECT_FALSE(rounding(M::Punches, 0, Dir::Down).problem().isEmpty());
}

} // namespace

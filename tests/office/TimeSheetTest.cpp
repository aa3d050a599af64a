// The time sheet's rules: which punches make a day, its hours and its flags,
// absences, and totals that add up.
#include "office/OfficeExport.h"
#include "office/TimeSheet.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Feeds hand-written punches to a TimeSheetBuilder for 2026-03-02 to 2026-03-06 and checks the
// employee sheets that finish() returns. punch() turns short texts into PunchTime records, which
// the tests add in time order. The two table tests make a new builder for each case, so no open IN
// can leak from one case into the next. Some punches lie a day outside the period, because a shift
// that crosses its edge needs both of its punches to be paired. The last test also formats the
// minutes through OfficeExport, so sums and shown texts are checked together.
PunchTime punch(const char *empNum, const char *when, const char *type)
{
    PunchTime p;
    p.empNum = QString::fromLatin1(empNum);
    const QString text = QString::fromLatin1(when);
    // The length picks the format: "2026-03-02 08:00" has 16 characters and no seconds,
    // "2026-03-02 08:00:59" has 19. With the wrong format the parse would give an invalid time.
    p.transDate = QDateTime::fromString(text, text.size() > 16 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                               : QStringLiteral("yyyy-MM-dd HH:mm"));
    // This keeps the clock figures and only marks them as UTC, so 08:00 stays 08:00 and no clock
    // change in the machine's own zone can lengthen or shorten a shift.
    p.transDate.setTimeSpec(Qt::UTC);
    // Just "1" makes an IN; any other text makes an OUT.
    p.timeIn = qstrcmp(type, "1") == 0;
    p.lastName = QStringLiteral("Cruz");
    return p;
}

// One expected row that is not an absence. A lastOut on another date than the row carries that
// date too, as in "03-03 06:00" for a night shift.
struct Day
{
    const char *date;
    const char *firstIn;  // "" when none
    const char *lastOut;  // "" when none
    double hours;
    TimeSheetDay::Flag flag;
};

// An empty list of days means that the employee must not appear on the sheet at all, which is
// stricter than having no worked day.
struct Case
{
    const char *name;
    std::vector<std::pair<const char *, const char *>> punches; // time, "1" IN / "3" OUT
    std::vector<Day> days;
};

using F = TimeSheetDay::Flag;

TEST(TimeSheetRules, DaysHoursAndFlags)
{
    // The period is 2026-03-02 .. 2026-03-06; punches a day outside it pair across the edges.
    const Case cases[] = {
        {"a normal day", {{"2026-03-02 08:00", "1"}, {"2026-03-02 17:30", "3"}},
         {{"2026-03-02", "08:00", "17:30", 9.5, F::None}}},
        {"a split day: first IN, last OUT", {{"2026-03-02 08:00", "1"}, {"2026-03-02 12:00", "3"},
                                              {"2026-03-02 13:00", "1"}, {"2026-03-02 17:00", "3"}},
         {{"2026-03-02", "08:00", "17:00", 9, F::None}}},
        {"a day with only IN", {{"2026-03-02 08:00", "1"}, {"2026-03-03 08:00", "1"}, {"2026-03-03 16:00", "3"}},
         {{"2026-03-02", "08:00", "", 0, F::NoOut}, {"2026-03-03", "08:00", "16:00", 8, F::None}}},
        {"a night shift crossing midnight", {{"2026-03-02 22:00", "1"}, {"2026-03-03 06:00", "3"}},
         {{"2026-03-02", "22:00", "03-03 06:00", 8, F::None}}},
        {"two INs: the first counts", {{"2026-03-02 08:00", "1"}, {"2026-03-02 08:05", "1"}, {"2026-03-02 17:00", "3"}},
         {{"2026-03-02", "08:00", "17:00", 9, F::None}}},
        {"an OUT before any IN", {{"2026-03-02 07:00", "3"}, {"2026-03-02 09:00", "1"}, {"2026-03-02 17:00", "3"}},
         {{"2026-03-02", "", "07:00", 0, F::NoIn}, {"2026-03-02", "09:00", "17:00", 8, F::None}}},
        {"an OUT too long after the IN", {{"2026-03-02 08:00", "1"}, {"2026-03-03 17:00", "3"}},
         {{"2026-03-02", "08:00", "", 0, F::NoOut}, {"2026-03-03", "", "17:00", 0, F::NoIn}}},
        {"a night shift into the period belongs to the day before it",
         {{"2026-03-01 22:00", "1"}, {"2026-03-02 06:00", "3"}}, {}},
        {"a night shift out of the period is kept whole", {{"2026-03-06 22:00", "1"}, {"2026-03-07 06:00", "3"}},
         {{"2026-03-06", "22:00", "03-07 06:00", 8, F::None}}},
        {"an IN left open at the period's end", {{"2026-03-06 08:00", "1"}},
         {{"2026-03-06", "08:00", "", 0, F::NoOut}}},
    };
    for (const Case &c : cases) {
        TimeSheetBuilder builder(QDate(2026, 3, 2), QDate(2026, 3, 6));
        for (const auto &[when, type] : c.punches)
            builder.add(punch("10201", when, type));
        const QList<TimeSheetEmployee> sheet = builder.finish();
        // The shift from 03-01 22:00 to 03-02 06:00 belongs wholly to 03-01, so its OUT must not
        // turn up as a lone OUT on 03-02, nor may the employee be listed as absent.
        if (c.days.empty()) {
            EXPECT_TRUE(sheet.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(sheet.size(), 1) << c.name;
        const TimeSheetEmployee &e = sheet.first();
        // Every date of the period is on the sheet; those without a day are absences.
        QList<TimeSheetDay> present;
        // A set, because one date can hold two rows: an OUT at 07:00 without an IN and the shift
        // from 09:00 to 17:00 both stand on 03-02. That sheet has six rows but still five dates.
        QSet<QDate> dates;
        for (const TimeSheetDay &d : e.days) {
            dates.insert(d.date);
            if (d.flag != F::Absent)
                present << d;
            else
                EXPECT_EQ(d.minutes, 0) << c.name;
        }
        EXPECT_EQ(dates.size(), 5) << c.name;
        // In the same example six rows less two present ones leave 4 absences, one for each date
        // from 03-03 to 03-06.
        EXPECT_EQ(e.absentDays, e.days.size() - present.size()) << c.name;
        // This must stop the test on a mismatch, since the loop below reads present at each
        // expected index and a shorter list would be read past its end.
        ASSERT_EQ(present.size(), qsizetype(c.days.size())) << c.name;
        qint64 total = 0;
        int flagged = 0;
        for (size_t i = 0; i < c.days.size(); ++i) {
            const Day &want = c.days[i];
            const TimeSheetDay &got = present.at(qsizetype(i));
            // Writes a time the way the table does: empty when invalid, the bare clock on the
            // row's own date, and month and day in front on another date. An OUT paired with the
            // wrong day therefore cannot pass by having the right clock time.
            auto clock = [&](const QDateTime &t) {
                return !t.isValid() ? QString()
                       : t.date() == got.date ? t.toString(QStringLiteral("HH:mm"))
                                              : t.toString(QStringLiteral("MM-dd HH:mm"));
            };
            EXPECT_EQ(got.date.toString(Qt::ISODate).toStdString(), want.date) << c.name;
            EXPECT_EQ(clock(got.firstIn).toStdString(), want.firstIn) << c.name;
            EXPECT_EQ(clock(got.lastOut).toStdString(), want.lastOut) << c.name;
            EXPECT_DOUBLE_EQ(got.minutes / 60.0, want.hours) << c.name;
            EXPECT_EQ(got.flag, want.flag) << c.name;
            // The expected hours convert exactly, for example 9.5 * 60 = 570 minutes. Rows without
            // an IN or an OUT add 0.
            total += qint64(want.hours * 60);
            // The comparison adds 1 for a row with a missing punch. Absences are not in the
            // expected list, so they must not raise flaggedDays.
            flagged += want.flag != F::None;
        }
        EXPECT_EQ(e.totalMinutes, total) << c.name;
        EXPECT_EQ(e.flaggedDays, flagged) << c.name;
    }
}

// Both employees have an open IN at 09:00, so an OUT has to close the IN of its own number and not
// the latest one added.
TEST(TimeSheetRules, EmployeesAreKeptApartAndOrderedByNumber)
{
    TimeSheetBuilder builder(QDate(2026, 3, 2), QDate(2026, 3, 6));
    // Interleaved as the database gives them: in time order across employees.
    builder.add(punch("900", "2026-03-02 08:00", "1"));
    builder.add(punch("10201", "2026-03-02 09:00", "1"));
    builder.add(punch("900", "2026-03-02 16:00", "3"));
    builder.add(punch("10201", "2026-03-02 18:00", "3"));
    const QList<TimeSheetEmployee> sheet = builder.finish();
    ASSERT_EQ(sheet.size(), 2);
    // As text "10201" would sort before "900"; expecting 900 first requires the order to follow
    // the numeric value.
    EXPECT_EQ(sheet.at(0).empNum, QStringLiteral("900"));
    EXPECT_EQ(sheet.at(0).totalMinutes, 8 * 60);
    EXPECT_EQ(sheet.at(1).empNum, QStringLiteral("10201"));
    EXPECT_EQ(sheet.at(1).totalMinutes, 9 * 60);
}

// Employees added through addEmployee() get a full sheet even without a punch, unlike those known
// from punches alone. They are added here with the higher number first, so the order on the sheet
// cannot come from the order of adding.
TEST(TimeSheetRules, AnEmployeeOfTheMastersWithoutPunchesIsAbsentEveryDate)
{
    TimeSheetBuilder builder(QDate(2026, 3, 2), QDate(2026, 3, 6));
    EmployeeRecord absent;
    absent.empNum = QStringLiteral("10203");
    absent.lastName = QStringLiteral("Reyes");
    absent.firstName = QStringLiteral("Lita");
    absent.departmentCode = QStringLiteral("ACC");
    builder.addEmployee(absent);
    EmployeeRecord present = absent;
    present.empNum = QStringLiteral("10201");
    present.lastName = QStringLiteral("Cruz");
    builder.addEmployee(present);
    // The punch's number carries a trailing blank, as a padded column gives it: still the same employee.
    builder.add(punch("10201 ", "2026-03-03 08:00", "1"));
    builder.add(punch("10201", "2026-03-03 17:00", "3"));
    const QList<TimeSheetEmployee> sheet = builder.finish();
    ASSERT_EQ(sheet.size(), 2);
    const TimeSheetEmployee &reyes = sheet.at(1);
    EXPECT_EQ(reyes.empNum, QStringLiteral("10203"));
    EXPECT_EQ(reyes.lastName, QStringLiteral("Reyes"));
    EXPECT_EQ(reyes.departmentCode, QStringLiteral("ACC"));
    ASSERT_EQ(reyes.days.size(), 5);
    for (qsizetype i = 0; i < reyes.days.size(); ++i) {
        // Rows come in date order without gaps: index 0 is 03-02 and index 4 is 03-06.
        EXPECT_EQ(reyes.days.at(i).date, QDate(2026, 3, 2 + int(i)));
        EXPECT_EQ(reyes.days.at(i).flag, F::Absent);
        EXPECT_FALSE(reyes.days.at(i).firstIn.isValid());
    }
    EXPECT_EQ(reyes.absentDays, 5);
    EXPECT_EQ(reyes.workedDays(), 0);
    EXPECT_EQ(reyes.totalMinutes, 0);
    EXPECT_EQ(OfficeExport::totalNote(reyes), QStringLiteral("5 absent"));
    const TimeSheetEmployee &cruz = sheet.at(0);
    ASSERT_EQ(cruz.days.size(), 5);
    // Index 1 is 03-03, the day of the two punches. Had the trailing blank made a second employee,
    // the IN and the OUT would not have met here.
    EXPECT_EQ(cruz.days.at(1).flag, F::None);
    EXPECT_EQ(cruz.absentDays, 4);
    EXPECT_EQ(cruz.workedDays(), 1);
    EXPECT_EQ(TimeSheetBuilder::flagText(F::Absent), QStringLiteral("ABSENT"));
}

// Each day is cut to whole minutes before adding, so a reader who sums the shown days gets the
// shown total.
TEST(TimeSheetRules, TotalsAreTheSumOfTheShownDays)
{
    struct Totals
    {
        const char *name;
        std::vector<std::pair<const char *, const char *>> days; // IN, OUT
        std::vector<const char *> hours;                         // each day as shown
        const char *total;
        qint64 totalMinutes;
    };
    const Totals cases[] = {
        {"9 h 34 min 20 s three times (9.57 h each)",
         {{"2026-03-02 08:00:00", "2026-03-02 17:34:20"},
          {"2026-03-03 08:00:00", "2026-03-03 17:34:20"},
          {"2026-03-04 08:00:00", "2026-03-04 17:34:20"}},
         {"9:34", "9:34", "9:34"}, "28:42", 1722},
        {"seconds short of a minute are dropped",
         {{"2026-03-02 08:00:59", "2026-03-02 17:00:00"}, {"2026-03-03 12:00:00", "2026-03-03 12:59:59"}},
         {"8:59", "0:59"}, "9:58", 598},
        {"a night shift and a short day",
         {{"2026-03-02 22:00:30", "2026-03-03 06:00:10"}, {"2026-03-04 09:00:00", "2026-03-04 09:05:00"}},
         {"7:59", "0:05"}, "8:04", 484},
    };
    for (const Totals &c : cases) {
        TimeSheetBuilder builder(QDate(2026, 3, 2), QDate(2026, 3, 6));
        for (const auto &[in, out] : c.days) {
            builder.add(punch("10201", in, "1"));
            builder.add(punch("10201", out, "3"));
        }
        const QList<TimeSheetEmployee> sheet = builder.finish();
        ASSERT_EQ(sheet.size(), 1) << c.name;
        const TimeSheetEmployee &e = sheet.first();
        QStringList shown;
        qint64 sum = 0;
        // Rows with any flag are passed over, which leaves the worked days to compare with the
        // expected texts.
        for (const TimeSheetDay &d : e.days)
            if (d.flag == F::None) {
                shown << OfficeExport::hoursText(d.minutes);
                sum += d.minutes;
            }
        QStringList want;
        for (const char *h : c.hours)
            want << QString::fromLatin1(h);
        EXPECT_EQ(shown, want) << c.name;
        // 9:34:20 becomes 574 minutes, and three such days give 1722, or 28:42. Adding the seconds
        // first would give 1723. The cut applies to the difference, not to the punches: 08:00:59
        // to 17:00:00 is 8:59:01 and counts as 539, not 540.
        EXPECT_EQ(e.totalMinutes, c.totalMinutes) << c.name;
        EXPECT_EQ(e.totalMinutes, sum) << c.name;
        EXPECT_EQ(OfficeExport::hoursText(e.totalMinutes).toStdString(), c.total) << c.name;
    }
    EXPECT_EQ(OfficeExport::hoursText(0), QStringLiteral("0:00"));
    // Hours run on past 24 instead of wrapping into days: 14887 minutes are 248 hours and 7
    // minutes.
    EXPECT_EQ(OfficeExport::hoursText(31 * 8 * 60 + 7), QStringLiteral("248:07"));
}

} // namespace

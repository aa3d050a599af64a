// The time sheet's rules: which punches make a day, its hours and its flags.
#include "office/TimeSheet.h"

#include <gtest/gtest.h>

namespace {

PunchTime punch(const char *empNum, const char *when, const char *type)
{
    PunchTime p;
    p.empNum = QString::fromLatin1(empNum);
    p.transDate = QDateTime::fromString(QString::fromLatin1(when), QStringLiteral("yyyy-MM-dd HH:mm"));
    p.transDate.setTimeSpec(Qt::UTC);
    p.timeIn = qstrcmp(type, "1") == 0;
    p.lastName = QStringLiteral("Cruz");
    return p;
}

struct Day
{
    const char *date;
    const char *firstIn;  // "" when none
    const char *lastOut;  // "" when none
    double hours;
    TimeSheetDay::Flag flag;
};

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
        if (c.days.empty()) {
            EXPECT_TRUE(sheet.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(sheet.size(), 1) << c.name;
        const TimeSheetEmployee &e = sheet.first();
        ASSERT_EQ(e.days.size(), qsizetype(c.days.size())) << c.name;
        qint64 total = 0;
        int flagged = 0;
        for (size_t i = 0; i < c.days.size(); ++i) {
            const Day &want = c.days[i];
            const TimeSheetDay &got = e.days.at(qsizetype(i));
            auto clock = [&](const QDateTime &t) {
                return !t.isValid() ? QString()
                       : t.date() == got.date ? t.toString(QStringLiteral("HH:mm"))
                                              : t.toString(QStringLiteral("MM-dd HH:mm"));
            };
            EXPECT_EQ(got.date.toString(Qt::ISODate).toStdString(), want.date) << c.name;
            EXPECT_EQ(clock(got.firstIn).toStdString(), want.firstIn) << c.name;
            EXPECT_EQ(clock(got.lastOut).toStdString(), want.lastOut) << c.name;
            EXPECT_DOUBLE_EQ(got.seconds / 3600.0, want.hours) << c.name;
            EXPECT_EQ(got.flag, want.flag) << c.name;
            total += qint64(want.hours * 3600);
            flagged += want.flag != F::None;
        }
        EXPECT_EQ(e.totalSeconds, total) << c.name;
        EXPECT_EQ(e.flaggedDays, flagged) << c.name;
    }
}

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
    EXPECT_EQ(sheet.at(0).empNum, QStringLiteral("900"));
    EXPECT_EQ(sheet.at(0).totalSeconds, 8 * 3600);
    EXPECT_EQ(sheet.at(1).empNum, QStringLiteral("10201"));
    EXPECT_EQ(sheet.at(1).totalSeconds, 9 * 3600);
}

} // namespace

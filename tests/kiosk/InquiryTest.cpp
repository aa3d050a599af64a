// The daily time record: period, sorting, blanking of repeated dates, the
// panel and its timer, and a failing database.
#include "kiosk/KioskFixture.h"

// Each IN is paired with the OUT that follows it, so the ten punches inside the period give five
// rows, six with the header. The latest pair of a day comes first and carries the date and
// weekday; the day's other rows leave both blank.
TEST_F(KioskFixture, ShowsTheRecordNewestFirstWithRepeatedDatesBlanked)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    const QDate today(2027, 3, 10);
    // Set before the screen opens, because the period is counted back from this clock.
    clock.current = QDateTime(today, QTime(12, 0, 0));
    // Three pairs on the day before, two on the day before that.
    const QDate d1 = today.addDays(-1), d2 = today.addDays(-2);
    for (auto [day, in, out] : {std::tuple{d1, QTime(7, 0), QTime(9, 0)}, std::tuple{d1, QTime(10, 0), QTime(11, 0)},
                                std::tuple{d1, QTime(13, 0), QTime(17, 0)}, std::tuple{d2, QTime(8, 0), QTime(12, 0)},
                                std::tuple{d2, QTime(13, 0), QTime(18, 0)}}) {
        addPunch("10234", QDateTime(day, in), "1");
        addPunch("10234", QDateTime(day, out), "3");
    }
    // 22 February; if the period reached back this far, there would be a seventh row.
    addPunch("10234", QDateTime(today.addDays(-16), QTime(8, 0)), "1");   // outside the period
    open();
    type("-10234");
    // Called directly in place of a finger on the reader.
    form->session().Process();

    FlexGrid *g = screen().mshLogs;
    ASSERT_EQ(g->rows(), 6);
    EXPECT_EQ(g->textMatrix(0, 0), QStringLiteral("Date"));
    EXPECT_EQ(g->textMatrix(0, 2), QStringLiteral("Time In"));
    const QStringList expected[] = {
        {"3/9/2027", "Tuesday", "1:00 PM", "5:00 PM"}, {"", "", "10:00 AM", "11:00 AM"}, {"", "", "7:00 AM", "9:00 AM"},
        {"3/8/2027", "Monday", "1:00 PM", "6:00 PM"},  {"", "", "8:00 AM", "12:00 PM"},
    };
    for (int row = 1; row <= 5; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(g->textMatrix(row, col), expected[row - 1][col]) << row << "," << col;
    const int widths[] = {1770, 1500, 1600, 1600};
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(g->colWidth(col), widths[col]);
        EXPECT_EQ(g->colAlignment(col), Qt::AlignHCenter | Qt::AlignVCenter);
        EXPECT_EQ(g->colAlignmentFixed(col), Qt::AlignHCenter | Qt::AlignVCenter);
    }
    EXPECT_FALSE(screen().picLogs->isHidden());
    EXPECT_TRUE(screen().lblTimeToday->isHidden());
    EXPECT_TRUE(screen().lblTimeToday2->isHidden());
    EXPECT_TRUE(timers["tmrLogs"].enabled);
    EXPECT_TRUE(timers["tmrList"].enabled);
    // The ten paired punches and the one outside the period: looking at the record adds no punch.
    EXPECT_EQ(punchCount("10234"), 11) << "nothing saved";

    // A second finger while VERIFY is still chosen shows it again.
    timers["tmrLogs"].fire();
    // The tick of tmrLogs closed the panel. The transaction is still VERIFY, so the next Process()
    // shows the record again without a new key.
    ASSERT_TRUE(screen().picLogs->isHidden());
    form->session().Process();
    EXPECT_FALSE(screen().picLogs->isHidden());
}

// An empty record is no fault: the panel opens with the header row alone.
TEST_F(KioskFixture, AnEmployeeWithoutRecordGetsTheHeaderOnly)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    type("-10234");
    form->session().Process();
    EXPECT_EQ(screen().mshLogs->rows(), 1);
    EXPECT_FALSE(screen().picLogs->isHidden());
}

TEST_F(KioskFixture, ADatabaseFaultInTheInquiryShowsARedLine)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    type("-10234");
    // Dropped after the number was typed, so the employee lookup has already succeeded and the
    // inquiry is what fails.
    payroll.exec(QStringLiteral("DROP TABLE tbcDTRInquery"));
    form->session().Process();
    EXPECT_EQ(back(screen().lblInfo), QColor(255, 0, 0));
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Daily time record not available. Please contact EDP."));
    EXPECT_TRUE(screen().picLogs->isHidden());
}

// The Day column holds a letter for each row, so the resulting order can be read from it. 10 March
// comes first, then 8 March with 10:00 before 9:00 before the missing time, and the row of the
// year before last.
TEST(TimeRecordSort, DateThenTimeInDescendingInTheirOwnTypes)
{
    // Dates and times go in as QDate and QTime, not as text, since the sort has to compare them by
    // value.
    const QStringList columns{"Date", "Day", "Time In", "Time Out"};
    const DbRecordSet unsorted(columns, {{QDate(2027, 3, 8), "a", QTime(9, 0), {}},
                                         {QDate(2027, 3, 10), "b", QTime(8, 0), {}},
                                         {QDate(2027, 3, 8), "c", QVariant(), {}},
                                         {QDate(2027, 3, 8), "d", QTime(10, 0), {}},
                                         {QDate(2026, 12, 31), "e", QTime(23, 0), {}}});
    const DbRecordSet sorted = TimeRecordInquiry::sortNewestFirst(unsorted);
    QStringList order;
    for (int row = 0; row < sorted.rowCount(); ++row)
        order << sorted.value(row, 1).toString();
    // 2026-12-31 after 2027-03-08 although "12/31" > "03/08" as text; NULL time last.
    EXPECT_EQ(order, QStringList({"b", "d", "a", "c", "e"}));
}

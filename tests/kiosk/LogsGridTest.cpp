// The grid of recent punches: its format per site and its loading.
#include "kiosk/KioskFixture.h"

#include <QScrollBar>
#include <QTest>

TEST_F(KioskFixture, LogsGridFormatPerSite)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    addPunch("10234", QDateTime(QDate(2027, 3, 5), QTime(7, 0, 0)), "1");
    struct Case
    {
        const char *site;
        int nameWidth;
        QColor firstRow;
        QColor headerBack;
    } cases[] = {{"ORV", 6750, QColor(128, 255, 255), QColor()}, {"PASKEN", 6500, QColor(), QColor(128, 255, 128)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.site);
        open(QString::fromLatin1(c.site));
        FlexGrid *g = screen().mshList;
        EXPECT_EQ(g->cols(), 5);
        const QStringList captions{" DATE ", " TIME ", " TYPE ", " EMPNUM ", " EMPLOYEE NAME "};
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(g->textMatrix(0, col), captions[col]);
        EXPECT_EQ(g->colWidth(3), 0);
        EXPECT_TRUE(g->isColumnHidden(3)) << "the EMPNUM column takes no space";
        EXPECT_EQ(g->colWidth(4), c.nameWidth);
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(g->cellBackColor(1, col), c.firstRow) << col;
        EXPECT_EQ(g->backColorFixed(), c.headerBack);
        EXPECT_EQ(g->textMatrix(1, 2), QStringLiteral("IN"));
    }
}

TEST_F(KioskFixture, EmptyLogsKeepWhatTheGridShowed)
{
    open();
    // No punch in the last 15 days: five headers over one empty, light-cyan row.
    EXPECT_EQ(screen().mshList->rows(), 2);
    EXPECT_EQ(screen().mshList->textMatrix(1, 0), QString());
    EXPECT_EQ(screen().mshList->cellBackColor(1, 4), QColor(128, 255, 255));

    addEmployee("10234", "Reyes", "Ana", "Lopez");
    addPunch("10234", QDateTime(QDate(2027, 3, 5), QTime(7, 0, 0)), "1");
    ASSERT_TRUE(form->session().LoadEmployeeLogs(QString()).ok());
    EXPECT_EQ(screen().mshList->rows(), 2);
    EXPECT_EQ(screen().mshList->textMatrix(1, 3), QStringLiteral("10234"));
    clock.current = clock.current.addDays(30);
    ASSERT_TRUE(form->session().LoadEmployeeLogs(QString()).ok());
    EXPECT_EQ(screen().mshList->textMatrix(1, 3), QStringLiteral("10234")) << "an empty result leaves the rows";
}

TEST_F(KioskFixture, LogsGridNeverScrollsSideways)
{
    // A full grid shows its vertical scroll bar, which leaves the designed
    // widths more than the grid's width on every site.
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    for (int minute = 0; minute < 30; ++minute)
        addPunch("10234", QDateTime(QDate(2027, 3, 5), QTime(7, minute, 0)), "1");
    for (const char *site : {"ORV", "PASKEN"}) {
        SCOPED_TRACE(site);
        open(QString::fromLatin1(site));
        form->show();
        FlexGrid *g = screen().mshList;
        ASSERT_GT(g->rows(), 20);
        EXPECT_FALSE(g->horizontalScrollBar()->isVisible());

        // A click on the cut-off last column makes it current without scrolling to it.
        const QPoint lastColumn(g->columnViewportPosition(4) + g->columnWidth(4) - 3, g->rowViewportPosition(2) + 3);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, lastColumn);
        EXPECT_EQ(g->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(g->columnViewportPosition(0), 0);
        ASSERT_TRUE(form->session().LoadEmployeeLogs(QString()).ok());
        EXPECT_EQ(g->columnViewportPosition(0), 0) << "after a reload";
    }
}

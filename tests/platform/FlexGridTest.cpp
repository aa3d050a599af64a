// The grid adapter: binding, header captions, widths, selection fills, texts.
#include "platform/FlexGrid.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>

// Checks the grid through its own row and column numbers and, in places, through the Qt model
// beneath it. In the grid's numbering row 0 is the header and data starts at row 1, while the
// model counts data rows from 0, so grid row 1 is model row 0. Each test builds its own grid,
// binds or writes cells and reads them back as text, colour, width or alignment.
TEST(FlexGrid, DesignedLookIsOneHeaderAndOneEmptyRow)
{
    FlexGrid grid;
    EXPECT_EQ(grid.rows(), 2);
    grid.setCols(5);
    grid.setFormatString(QStringLiteral(" A | B |C"));
    // The blanks around a caption are kept; only the bars separate columns.
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral(" A "));
    EXPECT_EQ(grid.textMatrix(0, 2), QStringLiteral("C"));
    EXPECT_EQ(grid.textMatrix(0, 3), QString());
    EXPECT_EQ(grid.textMatrix(1, 0), QString());
}

TEST(FlexGrid, BindCopiesRowsAndColumnNamesAndShowsValuesAsText)
{
    // The expected date and time texts follow the default locale, so it is fixed before the grid
    // is made. The setting holds for the whole process, later tests included.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    FlexGrid grid;
    QList<QVariantList> rows{{QDate(2026, 12, 14), QTime(8, 5, 9), QStringLiteral("IN"), QVariant(), 7}};
    grid.bind({"Date", "Time", "Type", "Empty", "Number"}, rows);
    rows.clear();   // the grid holds its own copy
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cols(), 5);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("Time"));
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("12/14/2026"));
    // The bound time is 8:05:09; the shown text drops the seconds.
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("8:05 AM"));
    EXPECT_EQ(grid.textMatrix(1, 3), QString());
    EXPECT_EQ(grid.textMatrix(1, 4), QStringLiteral("7"));
    // Fewer columns than asked for: the rest stay empty; more: they are dropped.
    grid.setCols(6);
    EXPECT_EQ(grid.textMatrix(1, 5), QString());
    grid.setCols(2);
    EXPECT_EQ(grid.model()->columnCount(), 2);
    // An empty result binds as the header row alone.
    grid.bind({"Date"}, {});
    EXPECT_EQ(grid.rows(), 1);
    grid.unbind();
    // Unbinding restores the designed look with one empty row, unlike an empty result, which
    // leaves the header alone.
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(1, 0), QString());
}

TEST(FlexGrid, WidthsInTwipsAndZeroHides)
{
    FlexGrid grid;
    grid.setCols(3);
    grid.setColWidth(0, 1500);
    grid.setColWidth(1, 0);
    // 15 twips make one pixel here: 1500 / 15 = 100, and 900 / 15 = 60 further down.
    EXPECT_EQ(grid.columnWidth(0), 100);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.colWidth(1), 0);
    // A width above zero must also bring a hidden column back, not just store the number.
    grid.setColWidth(1, 900);
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.columnWidth(1), 60);
}

TEST(FlexGrid, CellColourGoesToTheCurrentCellOrTheWholeSelection)
{
    FlexGrid grid;
    grid.bind({"a", "b", "c"}, {{1, 2, 3}, {4, 5, 6}});
    const QColor cyan(128, 255, 255);
    // Selects row 1 from column 0 to column 2, with (1, 0) as the current cell.
    grid.select(1, 0, 1, 2);
    grid.setFillStyle(FlexGrid::FillStyle::Single);
    grid.setCellBackColor(Qt::red);
    EXPECT_EQ(grid.cellBackColor(1, 0), QColor(Qt::red));
    // An invalid colour means that the cell has none of its own, so the Single style has touched
    // just the current cell.
    EXPECT_FALSE(grid.cellBackColor(1, 1).isValid());
    grid.setFillStyle(FlexGrid::FillStyle::Repeat);
    grid.setCellBackColor(cyan);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(grid.cellBackColor(1, col), cyan);
    EXPECT_FALSE(grid.cellBackColor(2, 0).isValid());
    // Model row 0, column 1 is grid cell (1, 1), so the view gets the same colour that the grid
    // reports.
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 1), Qt::BackgroundRole).value<QColor>(), cyan);
    // A new binding starts with plain cells.
    grid.bind({"a"}, {{1}});
    EXPECT_FALSE(grid.cellBackColor(1, 0).isValid());
}

TEST(FlexGrid, WrittenTextsOverrideSingleCells)
{
    FlexGrid grid;
    grid.bind({"a", "b"}, {{1, 2}, {3, 4}});
    // Writing an empty text has to hide the bound 3, not count as "nothing written". Its neighbour
    // keeps showing the bound 4.
    grid.setTextMatrix(2, 0, QString());
    grid.setTextMatrix(0, 1, QStringLiteral(" B "));
    EXPECT_EQ(grid.textMatrix(2, 0), QString());
    EXPECT_EQ(grid.textMatrix(2, 1), QStringLiteral("4"));
    // Row 0 texts reach the view through the model's header data, not through a cell.
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral(" B "));
    grid.setColAlignment(0, Qt::AlignCenter);
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
}

TEST(FlexGrid, HundredThousandRowsBindWithoutAWidgetPerCell)
{
    QList<QVariantList> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        rows.append({QDate(2026, 12, 1).addDays(i % 15), QTime(8, 0).addSecs(i), QStringLiteral("IN"),
                     QString::number(10000 + i), QStringLiteral("Name")});
    FlexGrid grid;
    grid.resize(700, 270);
    grid.bind({"Date", "Time", "Type", "EmpNum", "EmployeeName"}, rows);
    EXPECT_EQ(grid.rows(), 100001);
    // The last grid row is the list's index 99999, and 10000 + 99999 = 109999.
    EXPECT_EQ(grid.textMatrix(100000, 3), QStringLiteral("109999"));
    // The number of child widgets must not grow with the 500000 cells.
    EXPECT_TRUE(grid.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size() < 20);
}

/*
 * Reads the recent punches through the database and lays out the grid that shows them. The two
 * steps are independent: loading returns the records without touching a grid, and formatting works
 * on the grid it is given.
 */
#include "kiosk/LogsGrid.h"

#include "database/PunchDateFormat.h"
#include "database/TimeKeepingDatabase.h"
#include "platform/FlexGrid.h"

DbResult<DbRecordSet> LogsGrid::LoadEmployeeLogs(const QString &EmpNum, const QDate &today) const
{
    // Both days are sent as text in the PunchDateFormat::kDate form; on 20 March the range runs
    // from 5 March to 20 March.
    return m_database.getEmployeeLogs2(EmpNum.trimmed(), today.addDays(-15).toString(PunchDateFormat::kDate),
                                       today.toString(PunchDateFormat::kDate));
}

void LogsGrid::FormatLogsGrid(FlexGrid &grid, bool greenLogsGrid)
{
    const bool pasken = greenLogsGrid;
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

    grid.setCols(5);
    grid.setFormatString(kFormat);
    for (int col = 0; col <= 3; ++col) {
        grid.setColAlignment(col, centred);
        grid.setColAlignmentFixed(col, centred);
    }
    if (!pasken) {
        // The selection spans row 1 from column 0 to column 4, and the repeat fill style has to be
        // set before the colour for it to reach all five cells.
        grid.select(1, 0, 1, grid.cols() - 1);
        grid.setFillStyle(FlexGrid::FillStyle::Repeat);
        grid.setCellBackColor(QColor(128, 255, 255));
    } else {
        grid.setColAlignment(4, Qt::AlignLeft | Qt::AlignVCenter);
        grid.setBackColorFixed(QColor(128, 255, 128));
        grid.setForeColorFixed(QColor(0, 0, 0));
    }
    grid.setColWidth(0, 1500);
    grid.setColWidth(1, 1300);
    grid.setColWidth(2, 900);
    // Width 0 takes the EMPNUM column out of sight but keeps its index, so the name stays in
    // column 4.
    grid.setColWidth(3, 0);
    grid.setColWidth(4, pasken ? 6500 : 6750);
}

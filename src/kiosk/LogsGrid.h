#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QDate>
#include <QString>

class FlexGrid;
class TimeKeepingDatabase;

// The grid of recent punches: reading them from the database, and giving the
// grid its five headed columns, widths, alignment and site colours.
class LogsGrid
{
public:
    static inline const QString kFormat = QStringLiteral(" DATE | TIME | TYPE | EMPNUM | EMPLOYEE NAME ");

    explicit LogsGrid(TimeKeepingDatabase &database) : m_database(database) {}

    // The punches of the 15 days up to today (of every employee for an empty
    // number); fails with the database's description.
    DbResult<DbRecordSet> LoadEmployeeLogs(const QString &EmpNum, const QDate &today) const;
    // Green fixed row and a left-aligned, narrower name column, or a light-cyan first row.
    static void FormatLogsGrid(FlexGrid &grid, bool greenLogsGrid);

private:
    TimeKeepingDatabase &m_database;
};

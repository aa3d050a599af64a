#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QDate>
#include <QString>

class FlexGrid;
class TimeKeepingDatabase;

// The employee's own daily time record of the last 15 days: read newest first,
// and laid out in the time-record panel's grid.
class TimeRecordInquiry
{
public:
    static inline const QString kFault = QStringLiteral("Daily time record not available. Please contact EDP.");

    explicit TimeRecordInquiry(TimeKeepingDatabase &database) : m_database(database) {}

    // The record of E for the 15 days up to today, sorted; fails with the
    // database's description (and logs it).
    DbResult<DbRecordSet> ShowDailyTimeRecord(const QString &E, const QDate &today) const;

    // Binds the record to the grid with its widths and alignment, each date on
    // the first row of its group only.
    static void fillGrid(FlexGrid &grid, const DbRecordSet &record);

    // The rows by Date descending, then [Time In] descending, each compared in
    // the type the result delivers; NULL sorts lowest; ties keep their order.
    static DbRecordSet sortNewestFirst(const DbRecordSet &records);

private:
    static void blankRepeatedDates(FlexGrid &grid);
    TimeKeepingDatabase &m_database;
};

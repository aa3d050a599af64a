/*
 * Reads an employee's daily time record, sorts it newest first and lays it out in a grid.
 * ShowDailyTimeRecord has the database prepare the date range, then reads the result and passes it
 * through sortNewestFirst. fillGrid takes such a record, and its last step thins out the repeated
 * dates in the grid's text.
 */
#include "kiosk/TimeRecordInquiry.h"

#include "database/PunchDateFormat.h"
#include "database/TimeKeepingDatabase.h"
#include "database/admin/MissingRight.h"
#include "platform/FlexGrid.h"
#include "logging/LogCategories.h"

#include <QDebug>
#include <algorithm>

namespace {
// <0, 0, >0 like a three-way comparison; NULL below everything.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    // Values that QVariant cannot order, such as those of unrelated types, fall back to a
    // comparison of their text.
    return QString::compare(a.toString(), b.toString());
}
} // namespace

DbRecordSet TimeRecordInquiry::sortNewestFirst(const DbRecordSet &records)
{
    const int date = records.columnIndex(QStringLiteral("Date"));
    const int timeIn = records.columnIndex(QStringLiteral("Time In"));
    QList<QVariantList> rows = records.rows();
    // Greater-than-zero tests make the order descending and return false for equal rows, as a
    // strict ordering must. NULL compares lowest, so it ends up last.
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        // A missing column or a short row counts as NULL. Without a "Date" column the rows are
        // therefore ordered by "Time In" alone.
        auto at = [](const QVariantList &row, int column) { return column >= 0 && column < row.size() ? row.at(column) : QVariant(); };
        const int byDate = compareValues(at(a, date), at(b, date));
        if (byDate != 0)
            return byDate > 0;
        return compareValues(at(a, timeIn), at(b, timeIn)) > 0;
    });
    return DbRecordSet(records.columns(), rows);
}

DbResult<DbRecordSet> TimeRecordInquiry::ShowDailyTimeRecord(const QString &E, const QDate &today) const
{
    // Must succeed before dtrInquery is called for the same employee. With today at 16 January,
    // the range passed starts at 1 January.
    const DbStatus prepared = m_database.dtrInqueryInitialized(E, today.addDays(-15).toString(PunchDateFormat::kDate),
                                                               today.toString(PunchDateFormat::kDate));
    DbResult<DbRecordSet> record;
    if (prepared.ok())
        record = m_database.dtrInquery(E);
    if (!prepared.ok() || !record.ok()) {
        // If the preparation failed, record was never filled, so the status comes from the step
        // that actually failed.
        const DbStatus failed = prepared.ok() ? record.status : prepared;
        qCWarning(lcDatabase).noquote() << "The daily time record could not be read:" << MissingRight::plainly(failed).description();
        return {DbRecordSet(), failed};
    }
    return {sortNewestFirst(record.value), DbStatus::success()};
}

void TimeRecordInquiry::fillGrid(FlexGrid &grid, const DbRecordSet &record)
{
    grid.bind(record.columns(), record.rows());
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    static const int widths[] = {1770, 1500, 1600, 1600};
    for (int col = 0; col <= 3; ++col) {
        grid.setColAlignment(col, centred);
        grid.setColAlignmentFixed(col, centred);
        grid.setColWidth(col, widths[col]);
    }
    // Has to follow bind, because it reads and changes the text already in the grid.
    blankRepeatedDates(grid);
}

void TimeRecordInquiry::blankRepeatedDates(FlexGrid &grid)
{
    // Rows are sorted by date, so each date (with its second column) stays on
    // the first row of its group only.
    const int last = grid.rows() - 1;
    // Row 0 is the heading. Dates A, A, B become A, empty, B; when i reaches a blanked row, its
    // empty text matches other blanked rows, which are merely blanked again.
    for (int i = 1; i <= last; ++i) {
        const QString date = grid.textMatrix(i, 0);
        for (int j = i + 1; j <= last; ++j) {
            if (grid.textMatrix(j, 0) == date) {
                grid.setTextMatrix(j, 0, QString());
                grid.setTextMatrix(j, 1, QString());
            }
        }
    }
}

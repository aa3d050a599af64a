/*
 * Cell reads resolve a name to a position first, and a miss yields an invalid QVariant.
 */
#include "database/DbRecordSet.h"

DbRecordSet::DbRecordSet(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

int DbRecordSet::columnIndex(const QString &name) const
{
    // With duplicate names the leftmost column wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant DbRecordSet::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantList &values = m_rows.at(row);
    // Checked against this row's own length, since appendRow accepts rows of any length.
    if (column < 0 || column >= values.size())
        return {};
    return values.at(column);
}

QVariant DbRecordSet::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}

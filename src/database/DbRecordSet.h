#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

// The rows of one result, copied out of the database: columns readable by
// position and by name (case-insensitive, as the database reports them), NULL
// kept apart from empty text (NULL is an invalid QVariant).
class DbRecordSet
{
public:
    DbRecordSet() = default;
    DbRecordSet(QStringList columns, QList<QVariantList> rows);

    const QStringList &columns() const { return m_columns; }
    const QList<QVariantList> &rows() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }
    // True when the result has no row: the record set is at its end right after opening.
    bool isEmpty() const { return m_rows.isEmpty(); }

    // -1 when no column has that name.
    int columnIndex(const QString &name) const;
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }

    // An invalid QVariant for NULL, for a row or column out of range, or for an unknown name.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;
    bool isNull(int row, int column) const { return !value(row, column).isValid(); }
    bool isNull(int row, const QString &column) const { return !value(row, column).isValid(); }

    void appendRow(QVariantList row) { m_rows.append(std::move(row)); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

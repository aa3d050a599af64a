#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The cells of a FlexGrid. Row 0 is the fixed header row; data rows are 1 to
// rowCount. Bound rows are kept as the result delivered them (implicitly
// shared, so binding 100,000 rows copies nothing) and turned into text only
// when a cell is drawn or read; texts written later override single cells.
class FlexGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FlexGridModel(QObject *parent = nullptr);

    // Replaces every row and the header captions; resets cell formatting.
    void bind(const QStringList &columns, const QList<QVariantList> &rows);
    // No data bound: the designed look, one empty data row.
    void unbind();

    int cols() const { return m_cols; }
    void setCols(int cols);
    // Rows including the fixed header row.
    int rows() const { return dataRowCount() + 1; }

    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);

    void setColAlignment(int col, Qt::Alignment alignment);
    void setColAlignmentFixed(int col, Qt::Alignment alignment);
    Qt::Alignment colAlignment(int col) const;
    Qt::Alignment colAlignmentFixed(int col) const;

    void setCellBackColor(int row, int col, const QColor &color);
    QColor cellBackColor(int row, int col) const;   // invalid: the grid's normal colour
    void setBackColorFixed(const QColor &color) { m_backFixed = color; emitHeader(); }
    void setForeColorFixed(const QColor &color) { m_foreFixed = color; emitHeader(); }
    QColor backColorFixed() const { return m_backFixed; }
    QColor foreColorFixed() const { return m_foreFixed; }

    // How a bound value is shown: dates as M/d/yyyy, times as h:mm AM/PM (the
    // designed time column is too narrow for seconds), in the computer's locale.
    static QString displayText(const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static qint64 key(int row, int col) { return (qint64(row) << 20) | qint64(col); }
    int dataRowCount() const { return m_rows.isEmpty() && !m_bound ? 1 : int(m_rows.size()); }
    void emitHeader();

    int m_cols = 2;
    bool m_bound = false;
    QStringList m_captions;
    QList<QVariantList> m_rows;
    QHash<qint64, QString> m_texts;
    QHash<qint64, QColor> m_backColors;
    QVector<Qt::Alignment> m_alignment;
    QVector<Qt::Alignment> m_alignmentFixed;
    QColor m_backFixed;
    QColor m_foreFixed;
};

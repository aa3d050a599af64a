/*
 * Serves cell text, colours and alignment to the grid's view, counting the header as row 0 while
 * Qt's indexes start at the first data row. Text comes from written overrides first, then from the
 * bound result. Cell setters store their change under a packed row and column key and signal the
 * affected cell so that the view repaints it; changes of shape go through a model reset.
 */
#include "platform/FlexGridModel.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace {
const Qt::Alignment kDefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

FlexGridModel::FlexGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void FlexGridModel::bind(const QStringList &columns, const QList<QVariantList> &rows)
{
    beginResetModel();
    m_bound = true;
    m_cols = int(columns.size());
    m_captions = columns;
    m_rows = rows;
    // Overrides and colours are keyed by position, so left in place they would land on unrelated
    // new rows.
    m_texts.clear();
    m_backColors.clear();
    m_alignment.clear();
    m_alignmentFixed.clear();
    endResetModel();
}

// Column count and alignments survive. With m_bound false and no rows, dataRowCount reports one
// empty data row, whereas a bound empty result reports none.
void FlexGridModel::unbind()
{
    beginResetModel();
    m_bound = false;
    m_rows.clear();
    m_captions.clear();
    m_texts.clear();
    m_backColors.clear();
    endResetModel();
}

void FlexGridModel::setCols(int cols)
{
    cols = qMax(0, cols);
    if (cols == m_cols)
        return;
    // Texts and colours of columns cut off here stay stored, and reappear if the count grows again
    // before the next bind or unbind.
    beginResetModel();
    m_cols = cols;
    endResetModel();
}

QString FlexGridModel::displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // With an English default locale, 14:05 on 9 March 2024 reads 3/9/2024 2:05 PM.
    const QLocale locale;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QStringLiteral("M/d/yyyy"));
    case QMetaType::QTime:
        return locale.toString(value.toTime(), QStringLiteral("h:mm AP"));
    case QMetaType::QDateTime:
        return locale.toString(value.toDateTime(), QStringLiteral("M/d/yyyy h:mm AP"));
    default:
        return value.toString();
    }
}

QString FlexGridModel::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return QString();
    // A written text wins over the bound value even when it is empty. The key holds the column in
    // its low 20 bits: row 3, column 2 gives 3145730.
    const auto written = m_texts.constFind(key(row, col));
    if (written != m_texts.constEnd())
        return *written;
    if (row == 0)
        return col < m_captions.size() ? m_captions.at(col) : QString();
    // Covers the empty row shown while nothing is bound: row 1 exists but m_rows is empty.
    if (row - 1 >= m_rows.size())
        return QString();
    const QVariantList &values = m_rows.at(row - 1);
    return col < values.size() ? displayText(values.at(col)) : QString();
}

void FlexGridModel::setText(int row, int col, const QString &text)
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return;
    m_texts.insert(key(row, col), text);
    // The header lies outside the indexed rows and has its own signal; grid row 3 is index row 2.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col), {Qt::DisplayRole});
}

void FlexGridModel::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0)
        return;
    if (m_alignment.size() <= col)
        m_alignment.resize(col + 1, kDefaultAlignment);
    m_alignment[col] = alignment;
    // The list may grow past the column count, but the signal needs existing cells; with no data
    // rows the last index row would be -1.
    if (col < m_cols && rowCount() > 0)
        emit dataChanged(index(0, col), index(rowCount() - 1, col), {Qt::TextAlignmentRole});
}

void FlexGridModel::setColAlignmentFixed(int col, Qt::Alignment alignment)
{
    if (col < 0)
        return;
    if (m_alignmentFixed.size() <= col)
        m_alignmentFixed.resize(col + 1, kDefaultAlignment);
    m_alignmentFixed[col] = alignment;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

Qt::Alignment FlexGridModel::colAlignment(int col) const
{
    return col >= 0 && col < m_alignment.size() ? m_alignment.at(col) : kDefaultAlignment;
}

Qt::Alignment FlexGridModel::colAlignmentFixed(int col) const
{
    return col >= 0 && col < m_alignmentFixed.size() ? m_alignmentFixed.at(col) : kDefaultAlignment;
}

void FlexGridModel::setCellBackColor(int row, int col, const QColor &color)
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return;
    m_backColors.insert(key(row, col), color);
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col), {Qt::BackgroundRole});
}

QColor FlexGridModel::cellBackColor(int row, int col) const
{
    // A cell without a colour gives an invalid QColor, which data() turns into an empty value so
    // that the view paints its normal background.
    return m_backColors.value(key(row, col));
}

void FlexGridModel::emitHeader()
{
    // Without columns the last section would be -1.
    if (m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
}

int FlexGridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and table cells have no children.
    return parent.isValid() ? 0 : dataRowCount();
}

int FlexGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant FlexGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(colAlignment(index.column()));
    case Qt::BackgroundRole: {
        const QColor color = cellBackColor(row, index.column());
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(0, section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(colAlignmentFixed(section));
    case Qt::BackgroundRole:
        return m_backFixed.isValid() ? QVariant(m_backFixed) : QVariant();
    case Qt::ForegroundRole:
        return m_foreFixed.isValid() ? QVariant(m_foreFixed) : QVariant();
    default:
        return {};
    }
}

/*
 * Presents a FlexGridModel as a table view in which row 0 is the header. Texts, colours and
 * alignments go to the model, while the view keeps the column widths, the header font and the
 * selection. Binding resets the model's captions, alignments and cell colours but not the widths,
 * so those settings have to follow bind.
 */
#include "platform/FlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>

namespace {
constexpr int kTwipsPerPixel = 15;
constexpr int kDefaultWidthTwips = 960;
}

FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent)
{
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A click makes a cell current; the grid must not scroll to show it (a
    // wide last column would push the first one out of sight).
    setAutoScroll(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setAlternatingRowColors(false);
    // Cells are white on any container; the area below the last row is grey.
    QPalette cells = palette();
    cells.setColor(QPalette::Base, Qt::white);
    cells.setColor(QPalette::Text, Qt::black);
    setPalette(cells);
    applyHeaderLook();
    applyWidths();
}

void FlexGrid::bind(const QStringList &columns, const QList<QVariantList> &rows)
{
    m_model.bind(columns, rows);
    m_row = m_rowSel = rows.isEmpty() ? 0 : 1;
    m_col = m_colSel = 0;
    applyWidths();
    horizontalScrollBar()->setValue(0);
}

void FlexGrid::setCols(int cols)
{
    m_model.setCols(cols);
    applyWidths();
}

void FlexGrid::setFormatString(const QString &format)
{
    const QStringList captions = format.split(QLatin1Char('|'));
    // Captions beyond the last column are dropped: "a|b|c" on two columns sets a and b. Columns
    // the format does not reach keep their captions.
    for (int col = 0; col < captions.size() && col < cols(); ++col)
        m_model.setText(0, col, captions.at(col));
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0)
        return;
    // Widths may be set for columns that do not exist yet. With two widths stored, setting column
    // 5 grows the list to six, and columns 2 to 4 get the default 960 twips.
    if (m_widthsTwips.size() <= col)
        m_widthsTwips.resize(col + 1, kDefaultWidthTwips);
    m_widthsTwips[col] = qMax(0, twips);
    applyWidths();
}

int FlexGrid::colWidth(int col) const
{
    return col >= 0 && col < m_widthsTwips.size() ? m_widthsTwips.at(col) : kDefaultWidthTwips;
}

// Pushes the stored widths to the view, and has to run after anything that changes the column
// count or resets the model. 960 twips become 64 pixels; a width of 0 hides the column, and a
// later positive width shows it again.
void FlexGrid::applyWidths()
{
    for (int col = 0; col < cols(); ++col) {
        const int twips = colWidth(col);
        setColumnHidden(col, twips == 0);
        if (twips > 0)
            setColumnWidth(col, qRound(double(twips) / kTwipsPerPixel));
    }
}

void FlexGrid::select(int row, int col, int rowSel, int colSel)
{
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
}

void FlexGrid::setCellBackColor(const QColor &color)
{
    if (m_fillStyle == FillStyle::Single) {
        m_model.setCellBackColor(m_row, m_col, color);
        return;
    }
    // The far corner may lie above or left of the current cell, so the bounds are sorted: (3, 2)
    // to (1, 0) colours rows 1 to 3 and columns 0 to 2, nine cells. The model ignores cells
    // outside the grid.
    for (int r = qMin(m_row, m_rowSel); r <= qMax(m_row, m_rowSel); ++r)
        for (int c = qMin(m_col, m_colSel); c <= qMax(m_col, m_colSel); ++c)
            m_model.setCellBackColor(r, c, color);
}

void FlexGrid::setBackColorFixed(const QColor &color)
{
    m_model.setBackColorFixed(color);
    applyHeaderLook();
}

void FlexGrid::setForeColorFixed(const QColor &color)
{
    m_model.setForeColorFixed(color);
    applyHeaderLook();
}

void FlexGrid::setGridFont(const QFont &cells, const QFont &header)
{
    setFont(cells);
    // Stored before applyHeaderLook runs, because the style sheet takes family, size and weight
    // from it.
    m_headerFont = header;
    horizontalHeader()->setFont(header);
    applyHeaderLook();
    const int height = QFontMetrics(cells).height() + 6;
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setMinimumSectionSize(height);
    horizontalHeader()->setFixedHeight(QFontMetrics(header).height() + 6);
}

void FlexGrid::applyHeaderLook()
{
    // A style sheet, because not every widget style paints the model's header colours.
    const QPalette palette = QApplication::palette();
    const QColor back = backColorFixed().isValid() ? backColorFixed() : palette.color(QPalette::Button);
    const QColor fore = foreColorFixed().isValid() ? foreColorFixed() : palette.color(QPalette::ButtonText);
    // A font sized in points reports a pixel size of -1, and the sheet then uses 16 pixels.
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; border: none; "
                       "border-right: 1px solid #8c8c8c; border-bottom: 1px solid #8c8c8c; padding: 0px 2px; "
                       "font-family: \"%3\"; font-size: %4px; font-weight: %5; }")
            .arg(back.name(), fore.name(), m_headerFont.family())
            .arg(m_headerFont.pixelSize() > 0 ? m_headerFont.pixelSize() : 16)
            .arg(m_headerFont.bold() ? 700 : 400));
}

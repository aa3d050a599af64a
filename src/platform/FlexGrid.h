#pragma once

#include "platform/FlexGridModel.h"

#include <QTableView>

// A grid of text cells with one fixed header row, in the manner of the classic
// flex grid: bound to a result, column widths in twips (15 to a pixel), header
// captions from a format text, a selected range that cell settings apply to.
// Model/view: only visible cells are drawn, so it stays fast with 100,000 rows.
// The selection is tracked but not drawn in highlight colours: cell colours show.
class FlexGrid : public QTableView
{
    Q_OBJECT
public:
    enum class FillStyle { Single, Repeat };

    explicit FlexGrid(QWidget *parent = nullptr);

    // Copies the rows and column names of a result; the result can go right after.
    void bind(const QStringList &columns, const QList<QVariantList> &rows);
    // Lets go of the bound rows (the designed look: headers empty, one empty row).
    void unbind() { m_model.unbind(); applyWidths(); }

    int cols() const { return m_model.cols(); }
    void setCols(int cols);
    int rows() const { return m_model.rows(); }

    // "a|b|c": the captions of columns 0, 1, 2 (blanks belong to the captions).
    void setFormatString(const QString &format);

    void setColWidth(int col, int twips);
    int colWidth(int col) const;   // in twips
    void setColAlignment(int col, Qt::Alignment alignment) { m_model.setColAlignment(col, alignment); }
    void setColAlignmentFixed(int col, Qt::Alignment alignment) { m_model.setColAlignmentFixed(col, alignment); }
    Qt::Alignment colAlignment(int col) const { return m_model.colAlignment(col); }
    Qt::Alignment colAlignmentFixed(int col) const { return m_model.colAlignmentFixed(col); }

    // The current cell (row, col) and the far corner of the selection.
    void select(int row, int col, int rowSel, int colSel);
    int row() const { return m_row; }
    int col() const { return m_col; }
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }
    void setFillStyle(FillStyle style) { m_fillStyle = style; }
    // Single: the current cell; Repeat: every cell of the selection.
    void setCellBackColor(const QColor &color);
    QColor cellBackColor(int row, int col) const { return m_model.cellBackColor(row, col); }

    void setBackColorFixed(const QColor &color);
    void setForeColorFixed(const QColor &color);
    QColor backColorFixed() const { return m_model.backColorFixed(); }
    QColor foreColorFixed() const { return m_model.foreColorFixed(); }

    QString textMatrix(int row, int col) const { return m_model.text(row, col); }
    void setTextMatrix(int row, int col, const QString &text) { m_model.setText(row, col, text); }

    void setGridFont(const QFont &cells, const QFont &header);

private:
    void applyWidths();
    void applyHeaderLook();

    FlexGridModel m_model;
    QFont m_headerFont;
    QVector<int> m_widthsTwips;
    int m_row = 1;
    int m_col = 0;
    int m_rowSel = 1;
    int m_colSel = 0;
    FillStyle m_fillStyle = FillStyle::Single;
};

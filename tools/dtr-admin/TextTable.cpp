/*
 * Lays out rows of text as aligned columns: one pass over header and rows finds each column's
 * width, a second writes the lines.
 */
#include "dtr-admin/TextTable.h"

#include <QTextStream>

namespace TextTable {

void print(QTextStream &out, const QStringList &header, const QList<QStringList> &rows)
{
    QList<qsizetype> widths(header.size());
    for (qsizetype c = 0; c < header.size(); ++c)
        widths[c] = header.at(c).size();
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = qMax(widths[c], row.at(c).size());
    auto line = [&](const QStringList &cells) {
        QString text;
        // The last cell is not padded, so no blanks trail it; a widest cell of 5 makes a column of
        // 7.
        for (qsizetype c = 0; c < cells.size(); ++c)
            text += c + 1 < cells.size() ? cells.at(c).leftJustified(widths[c] + 2) : cells.at(c);
        out << text << '\n';
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
}

} // namespace TextTable

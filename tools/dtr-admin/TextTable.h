#pragma once

#include <QList>
#include <QStringList>

class QTextStream;

// Prints a header and rows as columns padded to their widest cell.
namespace TextTable {

void print(QTextStream &out, const QStringList &header, const QList<QStringList> &rows);

} // namespace TextTable

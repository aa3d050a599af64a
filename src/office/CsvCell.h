#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

// One cell of RFC 4180 CSV: quoted when it holds a comma, a quote or a line
// break; text that a spreadsheet would take for a formula (starting with =, +,
// -, @, a tab or a carriage return) gets a leading apostrophe so that it stays text.
QString csvCell(const QString &value);
void appendCsvCell(QString &out, QStringView value);

// The cells joined by commas and ended by CRLF, as RFC 4180 writes a record.
QString csvRecord(const QStringList &cells);
// The same appended to out, for exports of hundreds of thousands of records.
void appendCsvRecord(QString &out, std::initializer_list<QStringView> cells);

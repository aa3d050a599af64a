#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

// One cell of RFC 4180 CSV: quoted when it holds a comma, a quote or a line
// break; text that a spreadsheet would take for a formula (starting with =, +,
// -, @, a tab or a carriage return) gets a leading apostrophe so that it stays text.
// A site may pick another separator (";" or a tab) for its spreadsheet: a cell holding it is quoted.
QString csvCell(const QString &value, QChar separator = QLatin1Char(','));
void appendCsvCell(QString &out, QStringView value, QChar separator = QLatin1Char(','));

// The cells joined by the separator and ended by CRLF, as RFC 4180 writes a record.
QString csvRecord(const QStringList &cells, QChar separator = QLatin1Char(','));
// The same appended to out, for exports of hundreds of thousands of records.
void appendCsvRecord(QString &out, std::initializer_list<QStringView> cells, QChar separator = QLatin1Char(','));

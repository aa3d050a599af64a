#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads comma-separated text: fields may be quoted with '"', a doubled quote
// inside a quoted field is one quote, quoted fields may span lines.
struct CsvParseResult
{
    QList<QStringList> records;
    QList<int> lines;   // the line on which each record starts (1-based)
    QString error;      // empty on success
    bool ok() const { return error.isEmpty(); }
};

CsvParseResult parseCsv(const QString &text);

// Quotes a field when it holds a comma, a quote or a line break.
QString csvField(const QString &value);

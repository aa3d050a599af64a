#include "office/CsvCell.h"

namespace {

bool looksLikeFormula(QStringView value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

bool needsQuotes(QStringView value)
{
    for (const QChar c : value)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

} // namespace

void appendCsvCell(QString &out, QStringView value)
{
    const bool quoted = needsQuotes(value);
    if (quoted)
        out += QLatin1Char('"');
    if (looksLikeFormula(value))
        out += QLatin1Char('\'');
    if (!quoted) {
        out += value;
        return;
    }
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

QString csvCell(const QString &value)
{
    QString cell;
    appendCsvCell(cell, value);
    return cell;
}

QString csvRecord(const QStringList &cells)
{
    QString record;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            record += QLatin1Char(',');
        appendCsvCell(record, cells.at(i));
    }
    record += QLatin1String("\r\n");
    return record;
}

void appendCsvRecord(QString &out, std::initializer_list<QStringView> cells)
{
    bool first = true;
    for (const QStringView cell : cells) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        appendCsvCell(out, cell);
    }
    out += QLatin1String("\r\n");
}

/*
 * Builds CSV text cell by cell. Each form ends in appendCsvCell, which decides on quotes and on
 * the guarding apostrophe; the record forms add separators between cells and the line ending after
 * the last. The append forms write straight into the caller's string and so spare a temporary per
 * cell.
 */
#include "office/CsvCell.h"

namespace {

// Only the first character counts, so -5 is guarded as well, while 3-5 is not.
bool looksLikeFormula(QStringView value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

bool needsQuotes(QStringView value, QChar separator)
{
    for (const QChar c : value)
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

} // namespace

void appendCsvCell(QString &out, QStringView value, QChar separator)
{
    const bool quoted = needsQuotes(value, separator);
    if (quoted)
        out += QLatin1Char('"');
    // The apostrophe goes inside the quotes: with a comma as separator, =A1,B1 becomes "'=A1,B1".
    if (looksLikeFormula(value))
        out += QLatin1Char('\'');
    if (!quoted) {
        out += value;
        return;
    }
    // Quotes inside are doubled: 5" pipe is written as "5"" pipe".
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

QString csvCell(const QString &value, QChar separator)
{
    QString cell;
    appendCsvCell(cell, value, separator);
    return cell;
}

QString csvRecord(const QStringList &cells, QChar separator)
{
    QString record;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            record += separator;
        appendCsvCell(record, cells.at(i), separator);
    }
    record += QLatin1String("\r\n");
    return record;
}

void appendCsvRecord(QString &out, std::initializer_list<QStringView> cells, QChar separator)
{
    bool first = true;
    for (const QStringView cell : cells) {
        if (!first)
            out += separator;
        first = false;
        appendCsvCell(out, cell, separator);
    }
    out += QLatin1String("\r\n");
}

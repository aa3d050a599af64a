#include "dtr-admin/CsvReader.h"

CsvParseResult parseCsv(const QString &text)
{
    CsvParseResult result;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    int recordLine = 1;

    auto endField = [&] {
        record << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        // A line with nothing on it is no record.
        if (!(record.size() == 1 && record.first().isEmpty())) {
            result.records << record;
            result.lines << recordLine;
        }
        record.clear();
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (fieldStarted) {
                result.error = QStringLiteral("line %1: a quote inside an unquoted field").arg(line);
                return result;
            }
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r')) {
            // part of a CRLF line end
        } else if (c == QLatin1Char('\n')) {
            endRecord();
            ++line;
            recordLine = line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) {
        result.error = QStringLiteral("line %1: a quoted field is not closed").arg(recordLine);
        return result;
    }
    if (fieldStarted || !record.isEmpty())
        endRecord();
    return result;
}

QString csvField(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString quotedValue = value;
    quotedValue.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quotedValue + QLatin1Char('"');
}

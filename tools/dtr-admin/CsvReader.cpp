/*
 * Reads CSV records one at a time from a device and writes single fields back in the same quoting.
 * next() takes whole lines, decodes each as UTF-8 and runs a small state machine over it, whose
 * quoted state carries over line ends so that a field may contain them. The first syntax or size
 * error is kept and stops all further reading, so after next() returns false, error() tells the
 * end of input from a failure. parseCsv drives the same reader over a string.
 */
#include "dtr-admin/CsvReader.h"

#include <QBuffer>
#include <QStringDecoder>

CsvReader::CsvReader(QIODevice *device) : m_device(device)
{
}

bool CsvReader::next()
{
    m_record.clear();
    if (!m_error.isEmpty())
        return false;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    qsizetype recordBytes = 0;
    // Where the record starts, which for a quoted field with line breaks is not the line where it
    // ends.
    m_recordLine = m_line + 1;

    auto endField = [&] {
        m_record << field;
        field.clear();
        fieldStarted = false;
    };
    while (!m_device->atEnd()) {
        // One line at a time, never more than a record may hold.
        QByteArray bytes;
        // readLine stops when the chunk is full, so a longer line is gathered in pieces. The size
        // test in the loop keeps input without line ends from filling memory.
        char chunk[64 * 1024];
        qint64 read = 0;
        while (!bytes.endsWith('\n') && recordBytes + bytes.size() <= kMaxRecordBytes
               && (read = m_device->readLine(chunk, sizeof chunk)) > 0)
            bytes.append(chunk, read);
        if (bytes.isEmpty())
            break;
        ++m_line;
        recordBytes += bytes.size();
        // The count covers all lines of the record, so a quote left open is caught here instead of
        // swallowing the rest of a large file.
        if (recordBytes > kMaxRecordBytes) {
            m_error = QStringLiteral("line %1: a record longer than %2 bytes (a quote not closed?)")
                          .arg(m_recordLine)
                          .arg(kMaxRecordBytes);
            m_record.clear();
            return false;
        }
        QByteArrayView text(bytes);
        // Left in place, a byte order mark would become part of the first field's text.
        if (m_line == 1 && text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        // A line can be decoded by itself because the newline byte never occurs inside a
        // multi-byte UTF-8 character. Bad bytes only get their line noted, and reading goes on.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decoder.decode(text);
        if (decoder.hasError())
            m_badUtf8Lines << m_line;

        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // Commas and line ends are plain text in here. A doubled quote stands for one: "a""b"
            // gives a"b.
            if (quoted) {
                if (c != QLatin1Char('"'))
                    field += c;
                else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                    field += line.at(++i);
                else
                    quoted = false;
                continue;
            }
            if (c == QLatin1Char('"')) {
                if (fieldStarted) {
                    m_error = QStringLiteral("line %1: a quote inside an unquoted field").arg(m_line);
                    m_record.clear();
                    return false;
                }
                quoted = true;
                // Set for an empty quoted field too, so that "" at the very end of the input still
                // counts as a field.
                fieldStarted = true;
            } else if (c == QLatin1Char(',')) {
                endField();
            } else if (c == QLatin1Char('\r')) {
                // part of a CRLF line end
            } else if (c == QLatin1Char('\n')) {
                endField();
                // A line with nothing on it is no record.
                if (m_record.size() == 1 && m_record.first().isEmpty()) {
                    // Only a single empty field counts as blank; a line holding just a comma is a
                    // record of two empty fields. The size and start line are reset as if next()
                    // had just begun.
                    m_record.clear();
                    recordBytes = 0;
                    m_recordLine = m_line + 1;
                    break;
                }
                return true;
            } else {
                field += c;
                fieldStarted = true;
            }
        }
    }
    if (quoted) {
        m_error = QStringLiteral("line %1: a quoted field is not closed").arg(m_recordLine);
        m_record.clear();
        return false;
    }
    // The last line may lack its line end. "a," then still gives two fields, a and an empty one.
    if (fieldStarted || !m_record.isEmpty()) {
        endField();
        return true;
    }
    return false;
}

CsvParseResult parseCsv(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(&buffer);
    CsvParseResult result;
    // Records and lines grow together, so the same index belongs to both. Records read before an
    // error stay in the result beside it.
    while (reader.next()) {
        result.records << reader.record();
        result.lines << reader.recordLine();
    }
    result.error = reader.error();
    return result;
}

// Quotes only where a reader needs it: plain text is returned unchanged, while a"b,c becomes
// "a""b,c".
QString csvField(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString quotedValue = value;
    quotedValue.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quotedValue + QLatin1Char('"');
}

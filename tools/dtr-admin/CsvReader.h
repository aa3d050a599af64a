#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// Reads comma-separated UTF-8 text from a device one record at a time, so that a file of any size
// is read in the memory of one record: fields may be quoted with '"', a doubled quote inside a
// quoted field is one quote, quoted fields may span lines, a line with nothing on it is no record,
// a byte order mark at the start is skipped. Bytes that are not UTF-8 are read as replacement
// characters and their lines noted.
class CsvReader
{
public:
    // A record longer than this is refused (a quote that is never closed would otherwise take the
    // rest of the file into one field).
    static constexpr qsizetype kMaxRecordBytes = 1 << 20;

    explicit CsvReader(QIODevice *device);

    // Reads the next record; false at the end of the text or at an error (error() says which).
    bool next();
    const QStringList &record() const { return m_record; }
    int recordLine() const { return m_recordLine; } // the line on which the record starts (1-based)
    const QString &error() const { return m_error; }
    // The lines read so far that are not UTF-8 text (1-based).
    const QList<int> &badUtf8Lines() const { return m_badUtf8Lines; }

private:
    QIODevice *m_device;
    QStringList m_record;
    int m_recordLine = 0;
    int m_line = 0; // the last line read
    QString m_error;
    QList<int> m_badUtf8Lines;
};

// A whole text read by CsvReader (for small texts).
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

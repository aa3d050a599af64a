#include "database/server/SqlServerTimeValues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtEndian>

namespace SqlServerTimeValues {

namespace {

// SQL_SS_TIME2_STRUCT: three SQLUSMALLINT (hour, minute, second), two bytes of padding and an
// SQLUINTEGER fraction in nanoseconds, in this machine's byte order. Qt reads an unknown type
// into a buffer as wide as the column's display size (8 for time(0)): then the fraction is cut
// off and the buffer it grows for a second read holds bytes of no meaning. Hour, minute and
// second are always whole; the fraction counts only when exactly the whole struct came.
QVariant fromStructBytes(const QByteArray &bytes)
{
    if (bytes.size() < 6)
        return {};
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const int hour = qFromUnaligned<quint16>(data);
    const int minute = qFromUnaligned<quint16>(data + 2);
    const int second = qFromUnaligned<quint16>(data + 4);
    int milliseconds = 0;
    if (bytes.size() == 12) {
        const quint32 fraction = qFromUnaligned<quint32>(data + 8);
        if (fraction >= 1000000000u)
            return {};
        milliseconds = int(fraction / 1000000u);
    }
    const QTime time(hour, minute, second, milliseconds);
    return time.isValid() ? QVariant(time) : QVariant();
}

// "HH:mm:ss" (style 108), optionally with up to seven digits of fraction (time(7) as text).
QVariant fromText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)(?:\\.(\\d{1,7}))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const QString fraction = (match.captured(4) + QStringLiteral("000")).left(3);
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                     fraction.toInt());
    return time.isValid() ? QVariant(time) : QVariant();
}

QList<int> timeColumns(const QString &procedure, const DbRecordSet &rows)
{
    QList<int> columns;
    if (procedure.compare(QLatin1String("proc_TIMEKEEPING_GetEmployeeLogs2"), Qt::CaseInsensitive) == 0) {
        if (rows.columnCount() > 1)
            columns << 1;
    } else if (procedure.compare(QLatin1String("proc_TIMEKEEPING_DTRInquery"), Qt::CaseInsensitive) == 0) {
        for (const char *name : {"Time In", "Time Out"}) {
            const int column = rows.columnIndex(QLatin1String(name));
            if (column >= 0)
                columns << column;
        }
    }
    return columns;
}

} // namespace

DbResult<QVariant> toTime(const QVariant &value)
{
    using Result = DbResult<QVariant>;
    if (!value.isValid() || value.isNull())
        return {QVariant(), DbStatus::success()};
    QVariant time;
    switch (value.metaType().id()) {
    case QMetaType::QTime:
        time = value;
        break;
    case QMetaType::QDateTime:
        time = value.toDateTime().time();
        break;
    case QMetaType::QByteArray:
        time = fromStructBytes(value.toByteArray());
        break;
    case QMetaType::QString:
        time = fromText(value.toString());
        break;
    default:
        break;
    }
    if (!time.isValid())
        return Result::failure(QStringLiteral("The value is not a time of day."));
    return {time, DbStatus::success()};
}

DbResult<DbRecordSet> restore(const QString &procedure, const DbRecordSet &rows)
{
    using Result = DbResult<DbRecordSet>;
    const QList<int> columns = timeColumns(procedure, rows);
    if (columns.isEmpty())
        return {rows, DbStatus::success()};
    QList<QVariantList> restored = rows.rows();
    for (QVariantList &row : restored) {
        for (const int column : columns) {
            if (column >= row.size())
                continue;
            const DbResult<QVariant> time = toTime(row.at(column));
            if (!time.ok())
                return Result::failure(QStringLiteral("%1 returned a %2 that is not a time of day.")
                                           .arg(procedure, rows.columns().at(column)));
            row[column] = time.value;
        }
    }
    return {DbRecordSet(rows.columns(), restored), DbStatus::success()};
}

} // namespace SqlServerTimeValues

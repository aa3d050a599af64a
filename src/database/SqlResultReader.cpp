/*
 * Copies an executed query's rows into a record set. Column names come from the query's record
 * before any row is read, so an empty result still has its columns.
 */
#include "database/SqlResultReader.h"

#include <QSqlQuery>
#include <QSqlRecord>

DbRecordSet readRecordSet(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    DbRecordSet result(columns, {});
    while (query.next()) {
        QVariantList row;
        row.reserve(columns.size());
        // value() may give a typed null QVariant, which still counts as valid, so NULL is replaced
        // here.
        for (int i = 0; i < columns.size(); ++i)
            row << (query.isNull(i) ? QVariant() : query.value(i));
        result.appendRow(std::move(row));
    }
    return result;
}

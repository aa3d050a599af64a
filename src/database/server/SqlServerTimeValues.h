#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QVariant>

// The time columns of the contract's results as SQL Server sends them through
// FreeTDS. Our procedures send them as char(8) text "HH:mm:ss", which every
// driver reads; a site's procedure that returns the time type reaches Qt's ODBC
// driver as SQL_SS_TIME2, a type it does not know, so the value arrives as the
// raw bytes of the driver's SQL_SS_TIME2_STRUCT. Either form becomes a QTime,
// the type the kiosk reads from every backend.
namespace SqlServerTimeValues {

// The time the value holds; an invalid QVariant for NULL. Fails on anything that is no time of day.
DbResult<QVariant> toTime(const QVariant &value);

// The procedure's result with its time columns ("Time" of the recent logs, read by position;
// "Time In" and "Time Out" of the time record) turned into times; other results unchanged.
// Fails, naming the procedure and column, on a value that is no time.
DbResult<DbRecordSet> restore(const QString &procedure, const DbRecordSet &rows);

} // namespace SqlServerTimeValues

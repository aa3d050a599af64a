#pragma once

#include "database/DbStatus.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

// The kiosk's own SQLite files (the punch journal, the decision cache): one statement with bound
// values, and SQLite's own words when it fails.
namespace LocalStatement {

inline QString errorText(const QSqlError &error)
{
    return (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
}

// Prepares and runs text with values bound in order; fails with SQLite's text.
inline DbStatus run(QSqlQuery &q, const QString &text, const QVariantList &values = {})
{
    q.setForwardOnly(true);
    if (!q.prepare(text))
        return DbStatus::failure(errorText(q.lastError()));
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec())
        return DbStatus::failure(errorText(q.lastError()));
    return DbStatus::success();
}

} // namespace LocalStatement

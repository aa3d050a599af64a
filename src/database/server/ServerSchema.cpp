/*
 * Reads the SQL scripts built into the program, cuts them into statements and runs these one by
 * one through a ServerConnection, stopping at the first failure. install opens and ends its own
 * transaction around a given list, while installNewWithin leaves that to its caller and installNew
 * supplies it through inTransaction. A script that cannot be opened yields no statements, and both
 * ways of installing then fail before any statement runs.
 */
#include "database/server/ServerSchema.h"

#include "database/schema/SchemaUpgrade.h"
#include "database/server/ServerConnection.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

namespace ServerSchema {

namespace {
QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    bool inBody = false;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Only outside a body: blank lines and comment lines within a $$ body belong to its text
        // and are kept.
        if (!inBody && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        current += line + QLatin1Char('\n');
        // An odd number of $$ marks opens or closes a body; a pair on one line leaves the state as
        // it was. This comes before the ";" test so that a closing "$$;" ends its statement, while
        // a line such as "RETURN x;" inside the body does not.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        if (!inBody && trimmed.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    // A last statement without its closing ";" is still kept.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

QStringList postgreSqlProcedureStatements()
{
    return splitStatements(resourceText(QStringLiteral(":/sql/postgresql/procedures.sql")));
}

QStringList postgreSqlStatements()
{
    const QString schema = resourceText(QStringLiteral(":/sql/postgresql/schema.sql"));
    const QStringList procedures = postgreSqlProcedureStatements();
    // One missing script empties the whole list, so a schema is not handed out without its
    // procedures.
    if (schema.isEmpty() || procedures.isEmpty())
        return {};
    return splitStatements(schema) + procedures;
}

DbStatus install(ServerConnection &connection, const QStringList &statements)
{
    if (statements.isEmpty())
        return DbStatus::failure(QStringLiteral("This build holds no schema for the server."));
    QSqlDatabase db = connection.database();
    if (!db.transaction())
        return DbStatus::failure(db.lastError().text());
    for (const QString &statement : statements) {
        const DbStatus status = connection.executeScript(statement);
        if (!status.ok()) {
            db.rollback();
            return DbStatus::failure(QStringLiteral("%1\n-- in: %2").arg(status.description(), statement.left(200)));
        }
    }
    if (!db.commit())
        return DbStatus::failure(db.lastError().text());
    return DbStatus::success();
}

DbStatus installNewWithin(ServerConnection &connection, const QString &appliedBy)
{
    const QStringList schema = splitStatements(resourceText(QStringLiteral(":/sql/postgresql/schema.sql")));
    const QStringList procedures = postgreSqlProcedureStatements();
    if (schema.isEmpty() || procedures.isEmpty())
        return DbStatus::failure(QStringLiteral("This build holds no schema for the server."));
    // Also handed to SchemaUpgrade below. A failing statement is quoted after the server's text,
    // cut to its first 200 characters.
    auto run = [&connection](const QString &statement) -> DbStatus {
        const DbStatus status = connection.executeScript(statement);
        if (!status.ok())
            return DbStatus::failure(QStringLiteral("%1\n-- in: %2").arg(status.description(), statement.left(200)));
        return status;
    };
    // A failure here only returns: undoing the statements that already ran is left to whoever
    // opened the transaction.
    for (const QString &statement : schema) {
        const DbStatus status = run(statement);
        if (!status.ok())
            return status;
    }
    // The steps before procedures.sql: its bodies, the newest, may read what the steps made.
    SchemaUpgrade steps(connection, DatabaseSettings::Kind::PostgreSql, run, appliedBy);
    const DbStatus stepped = steps.completeNewDatabase();
    if (!stepped.ok())
        return stepped;
    for (const QString &statement : procedures) {
        const DbStatus status = run(statement);
        if (!status.ok())
            return status;
    }
    return DbStatus::success();
}

DbStatus installNew(ServerConnection &connection, const QString &appliedBy)
{
    return connection.inTransaction([&] { return installNewWithin(connection, appliedBy); });
}

} // namespace ServerSchema

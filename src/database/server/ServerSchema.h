#pragma once

#include "database/DbStatus.h"

#include <QStringList>

class ServerConnection;

// The PAYROLL schema and procedures of a PostgreSQL server (sql/postgresql/,
// built into the program), installed through an open server connection.
namespace ServerSchema {

// Splits one of our SQL scripts into statements: a statement ends with ";" at
// the end of a line outside a dollar-quoted body; "--" comment lines are dropped.
QStringList splitStatements(const QString &script);

// The statements of schema.sql followed by those of procedures.sql; empty when missing from the build.
QStringList postgreSqlStatements();
// Only procedures.sql: replaces the procedure bodies of an existing database.
QStringList postgreSqlProcedureStatements();

// Runs the statements in one transaction; fails with the server's text and leaves nothing behind.
DbStatus install(ServerConnection &connection, const QStringList &statements);

// A new PAYROLL database at the newest schema version: schema.sql (version 1), every later
// schema step, then procedures.sql, inside the caller's transaction. appliedBy names who made it.
DbStatus installNewWithin(ServerConnection &connection, const QString &appliedBy);
// As installNewWithin, in one transaction of its own: the database is made whole or not at all.
DbStatus installNew(ServerConnection &connection, const QString &appliedBy);

} // namespace ServerSchema

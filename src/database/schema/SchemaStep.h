#pragma once

#include <QString>
#include <QStringList>

// One numbered change of the PAYROLL schema on one backend, as read from
// sql/<backend>/steps/NNN-name.sql. Applying step N brings a database from
// version N-1 to version N.
struct SchemaStep
{
    int number = 0;
    QString name;        // the file name's words: "registered-at"
    QString description; // the header's "-- description:" line
    // True when a program that knows only the versions before this step keeps working after
    // it (only new tables, new nullable columns, new procedures): the header's "-- additive:".
    bool additive = false;
    // What to run, in order: statements (SQLite, PostgreSQL) or batches (SQL Server).
    QStringList statements;
};

#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbStatus.h"

#include <QDateTime>
#include <QList>

class DbSession;

// The schema version of a PAYROLL database and the steps that brought it there, read from the
// table tbcSchemaHistory (one row per version: 1 the base schema, N the step numbered N).
// A database made before the table existed is recognised by its columns: with
// tbcFingerPrint.RegisteredAt it is version 1, without it version 0.
struct SchemaHistory
{
    struct Entry
    {
        int version = 0;
        QString name;
        QString description;
        bool additive = false;
        QString appliedAt; // as the database keeps it
        QString appliedBy;
    };

    int version = 0;
    bool hasTable = false; // tbcSchemaHistory exists
    QList<Entry> entries;  // in version order; none: the version was recognised from the columns

    // Reads the history through the session. Fails, saying so, when the database is not a PAYROLL
    // database or its history has a gap (a version missing below the newest).
    static DbResult<SchemaHistory> read(DbSession &session, DatabaseSettings::Kind kind);

    // The statement that creates the history table on the backend.
    static QString createTableStatement(DatabaseSettings::Kind kind);
    // Records one version (values bound in this order: Version, Name, Description, Additive,
    // AppliedBy); the database stamps the time.
    static QString insertStatement();
};

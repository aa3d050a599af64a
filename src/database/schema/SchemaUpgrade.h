#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbStatus.h"
#include "database/schema/SchemaHistory.h"
#include "database/schema/SchemaStep.h"

#include <QList>
#include <functional>

class DbSession;

// Brings a PAYROLL database (the embedded file or PostgreSQL) to the newest schema version by
// applying the steps it lacks, in number order. Each step runs in a transaction of its own
// together with its history row, after taking the upgrade lock (the file's write lock, a
// PostgreSQL advisory lock) and reading the version again under it: two upgrades at once take
// turns, the second finds the steps done, and no step runs twice. A failed step is rolled back
// whole; the database stays at the version before it. SQL Server gets a script instead
// (SqlServerUpgradeScript).
class SchemaUpgrade
{
public:
    // Runs one statement of a step, without values (DDL, procedure bodies).
    using RunStatement = std::function<DbStatus(const QString &statement)>;
    using Progress = std::function<void(const QString &message)>;

    // appliedBy names who upgrades ("user@host"), for the history. Uses the compiled-in steps.
    SchemaUpgrade(DbSession &session, DatabaseSettings::Kind kind, RunStatement runStatement, QString appliedBy);

    // Replaces the steps (tests).
    void setSteps(QList<SchemaStep> steps);

    // The steps after `version`; fails when the built-in steps do not read.
    DbResult<QList<SchemaStep>> stepsAfter(int version) const;

    // Applies every pending step; gives the version reached. Fails naming the step and the
    // database's text, and the version the database stays at.
    DbResult<int> upgrade(const Progress &progress = {});

    // For a new database whose base schema (version 1) was just created: records version 1
    // and applies every later step, inside the caller's transaction.
    DbStatus completeNewDatabase();

    // A RunStatement through session.query() (the embedded file).
    static RunStatement throughQuery(DbSession &session);
    // "user@host": the operating system's user on this computer.
    static QString localUser(const QString &hostName);

private:
    DbStatus lock();
    DbStatus ensureTable(const SchemaHistory &history);
    DbStatus record(int version, const QString &name, const QString &description, bool additive);
    DbStatus apply(const SchemaStep &step);

    DbSession &m_session;
    DatabaseSettings::Kind m_kind;
    RunStatement m_run;
    QString m_appliedBy;
    DbResult<QList<SchemaStep>> m_steps;
};

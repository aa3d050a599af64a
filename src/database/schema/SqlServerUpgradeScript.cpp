/*
 * Builds the script as text and runs nothing; what to skip and when to stop is decided on the
 * server as the script runs. The text starts with session settings and a check of the database,
 * creates the history where it is missing, then adds one guarded group of batches per step and a
 * closing query of the version. Steps are written in list order, and each group expects the
 * version that the one before it leaves, so the list must be ascending.
 */
#include "database/schema/SqlServerUpgradeScript.h"

#include "database/schema/SchemaHistory.h"

namespace SqlServerUpgradeScript {

namespace {

// Our own step headers, written into the script as N'...' literals.
QString literal(const QString &text)
{
    QString quoted = text;
    // Doubling the quote keeps it inside the literal: it's becomes N'it''s'. The N prefix keeps
    // characters outside the database's code page.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("N'") + quoted + QLatin1Char('\'');
}

// Used for headings and messages, where 12 reads "012"; the SQL comparisons take the plain number.
QString numbered(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// The lock belongs to the transaction, so this has to follow BEGIN TRANSACTION, and the commit or
// rollback releases it.
const char kLock[] = "EXEC sp_getapplock @Resource = N'dtr-schema-upgrade', @LockMode = N'Exclusive', "
                     "@LockOwner = N'Transaction';\n";

} // namespace

QString write(const QList<SchemaStep> &steps, const QString &programVersion)
{
    // Taken from the end of the list and used in the heading only; an empty list gives 1.
    const int newest = steps.isEmpty() ? 1 : steps.last().number;
    QString script;
    script += QStringLiteral("-- PAYROLL schema upgrade for SQL Server to version %1, written by dtr-admin %2.\n"
                             "-- Run it on the PAYROLL database after a backup: sqlcmd -b -S SERVER -d PAYROLL -i FILE\n"
                             "-- Steps already applied are skipped; the first error stops the script with the failed\n"
                             "-- step rolled back.\n")
                  .arg(newest)
                  .arg(programVersion);
    // The first line is a sqlcmd command, not T-SQL, so the script needs sqlcmd. XACT_ABORT makes
    // a run-time error roll back the whole transaction. SQL Server stores ANSI_NULLS and
    // QUOTED_IDENTIFIER with each procedure it creates, so they are set before any step.
    script += QStringLiteral(":on error exit\n"
                             "SET XACT_ABORT ON;\n"
                             "SET NOCOUNT ON;\n"
                             "SET ANSI_NULLS ON;\n"
                             "SET QUOTED_IDENTIFIER ON;\n"
                             "GO\n");
    // Severity 16 counts as an error, so the script ends here, before it has created anything.
    script += QStringLiteral("IF OBJECT_ID(N'tbcFingerPrint', N'U') IS NULL OR OBJECT_ID(N'tbcHandPunch', N'U') IS NULL\n"
                             "  RAISERROR(N'This is not a PAYROLL database: it has no tbcHandPunch and tbcFingerPrint "
                             "tables.', 16, 1);\n"
                             "GO\n");
    // The history for a database made before it: version 1 with RegisteredAt, else 0.
    script += QStringLiteral("BEGIN TRANSACTION;\n") + QLatin1String(kLock);
    // The IF governs a single statement, so the create text has to be exactly one.
    script += QStringLiteral("IF OBJECT_ID(N'tbcSchemaHistory', N'U') IS NULL\n  ")
              + SchemaHistory::createTableStatement(DatabaseSettings::Kind::SqlServer) + QStringLiteral(";\n");
    // COL_LENGTH gives NULL for a column that does not exist. Without this row the later
    // MAX(Version) is NULL and reads as 0, so step 1 runs first.
    script += QStringLiteral("IF NOT EXISTS (SELECT 1 FROM tbcSchemaHistory) AND COL_LENGTH(N'tbcFingerPrint', "
                             "N'RegisteredAt') IS NOT NULL\n"
                             "  INSERT INTO tbcSchemaHistory (Version, Name, Description, Additive) VALUES (1, N'base', "
                             "N'the PAYROLL schema as found before its history was kept', 0);\n"
                             "COMMIT TRANSACTION;\n"
                             "GO\n");
    for (const SchemaStep &step : steps) {
        const QString number = numbered(step.number);
        script += QStringLiteral("\n-- Step %1 (%2): %3\n").arg(number, step.name, step.description);
        script += QStringLiteral("BEGIN TRANSACTION;\n") + QLatin1String(kLock);
        // For step 3, version 3 or higher commits at once and turns on NOEXEC, version 2 goes on,
        // and version 1 rolls back and raises the error. The commit has to come before NOEXEC,
        // which would skip it. On the normal path the transaction stays open across GO, holding
        // the lock until the history row is in. arg() leaves %d alone; RAISERROR fills it with
        // @version.
        script += QStringLiteral("DECLARE @version int;\n"
                                 "SELECT @version = ISNULL(MAX(Version), 0) FROM tbcSchemaHistory;\n"
                                 "IF @version >= %1\n"
                                 "BEGIN\n"
                                 "  COMMIT TRANSACTION;\n"
                                 "  SET NOEXEC ON; -- applied already: its batches are skipped\n"
                                 "END\n"
                                 "ELSE IF @version <> %2\n"
                                 "BEGIN\n"
                                 "  ROLLBACK TRANSACTION;\n"
                                 "  RAISERROR(N'Step %3 needs schema version %2; the database is at version %d.', 16, "
                                 "1, @version);\n"
                                 "END\n"
                                 "GO\n")
                      .arg(step.number)
                      .arg(step.number - 1)
                      .arg(number);
        // Each statement becomes a batch of its own, since CREATE PROCEDURE must be the first
        // statement in its batch.
        for (const QString &batch : step.statements)
            script += batch + QStringLiteral("\nGO\n");
        // The row is written in the step's own transaction, so the next group sees the new version
        // only once this one has committed. SET NOEXEC OFF takes effect even while batches are
        // being skipped, so the next step is checked again.
        script += QStringLiteral("INSERT INTO tbcSchemaHistory (Version, Name, Description, Additive) VALUES (%1, %2, "
                                 "%3, %4);\n"
                                 "COMMIT TRANSACTION;\n"
                                 "GO\n"
                                 "SET NOEXEC OFF;\n"
                                 "GO\n")
                      .arg(step.number)
                      .arg(literal(step.name), literal(step.description))
                      .arg(step.additive ? 1 : 0);
    }
    script += QStringLiteral("\nSELECT MAX(Version) AS SchemaVersion FROM tbcSchemaHistory;\nGO\n");
    return script;
}

} // namespace SqlServerUpgradeScript

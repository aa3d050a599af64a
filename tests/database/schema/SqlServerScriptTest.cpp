// The SQL Server upgrade script: it stops at the first error, and each step is guarded by the
// version, run under the lock in one transaction with its history row.
#include "database/schema/SchemaSteps.h"
#include "database/schema/SqlServerUpgradeScript.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(SqlServerScriptTest, EachStepIsGuardedLockedAndRecordedInItsTransaction)
{
    const auto steps = SchemaSteps::compiled(DatabaseSettings::Kind::SqlServer);
    ASSERT_TRUE(steps.ok()) << steps.status.description().toStdString();
    QList<SchemaStep> withQuote = steps.value;
    SchemaStep quoted;
    quoted.number = int(withQuote.size()) + 1;
    quoted.name = QStringLiteral("quoted");
    quoted.description = QStringLiteral("the kiosk's own");
    quoted.statements = {QStringLiteral("CREATE TABLE t (x int);"), QStringLiteral("CREATE PROCEDURE p AS\nSELECT 1;")};
    withQuote << quoted;

    const QString script = SqlServerUpgradeScript::write(withQuote, QStringLiteral("9.9"));
    // sqlcmd stops at the first error, before any step.
    EXPECT_LT(script.indexOf(QStringLiteral(":on error exit")), script.indexOf(QStringLiteral("BEGIN TRANSACTION")));
    EXPECT_TRUE(script.contains(QStringLiteral("This is not a PAYROLL database")));
    for (const SchemaStep &step : withQuote) {
        SCOPED_TRACE(step.number);
        const qsizetype guard = script.indexOf(QStringLiteral("IF @version >= %1\n").arg(step.number));
        const qsizetype body = script.indexOf(step.statements.first(), guard);
        const qsizetype recorded = script.indexOf(
            QStringLiteral("INSERT INTO tbcSchemaHistory (Version, Name, Description, Additive) VALUES (%1, ").arg(step.number), body);
        ASSERT_GE(guard, 0);
        ASSERT_GT(body, guard);
        ASSERT_GT(recorded, body);
        // The lock and the version read come after the step's BEGIN TRANSACTION, before the guard.
        const qsizetype begin = script.lastIndexOf(QStringLiteral("BEGIN TRANSACTION;"), guard);
        EXPECT_LT(begin, script.indexOf(QStringLiteral("sp_getapplock"), begin));
        EXPECT_LT(script.indexOf(QStringLiteral("sp_getapplock"), begin), guard);
        // The history row commits with the step; skipping ends before the next step's guard.
        EXPECT_EQ(script.indexOf(QStringLiteral("COMMIT TRANSACTION;\nGO\nSET NOEXEC OFF;\nGO\n"), recorded) - recorded,
                  script.indexOf(QStringLiteral("COMMIT TRANSACTION;"), recorded) - recorded);
    }
    // Each batch of a step stands alone: CREATE PROCEDURE starts one.
    EXPECT_TRUE(script.contains(QStringLiteral("GO\nCREATE PROCEDURE p AS\nSELECT 1;\nGO\n")));
    EXPECT_TRUE(script.contains(QStringLiteral("N'the kiosk''s own'")));
}

} // namespace

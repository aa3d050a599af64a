// dtr-admin upgrade on a file of an earlier release: each step applied gets its audit entry,
// those applied before the audit trail existed too.
#include "database/admin/SqlPayrollAdministration.h"
#include "database/schema/OldPayrollFile.h"
#include "database/schema/SchemaSteps.h"
#include "dtr-admin/SchemaCommands.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Builds an old payroll file, upgrades it through SchemaCommands::run as the tool would, then
// reads the audit trail back through SqlPayrollAdministration. The expected entries come from
// SchemaSteps::compiled, so a newly added step is covered without touching this test.
TEST(UpgradeAudit, EveryStepAppliedIsAuditedOnce)
{
    // The directory and the database in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payroll.db"));
    ASSERT_NE(makeOldPayrollFile(path, 0), nullptr);
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::Embedded;
    settings.file = path;
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(SchemaCommands::run(settings, QStringLiteral("desk-01"), {QStringLiteral("upgrade")}, QStringLiteral("test"),
                                  outStream, errStream),
              0)
        << err.toStdString();

    // Opened only after the upgrade has returned, so the entries are read from the file and not
    // from state the command held.
    auto session = EmbeddedConnection::open(path, QStringLiteral("desk-01"));
    ASSERT_TRUE(session.ok());
    SqlPayrollAdministration admin(*session.value, DatabaseSettings::Kind::Embedded);
    const auto entries = admin.auditEntries({});
    ASSERT_TRUE(entries.ok()) << entries.status.description().toStdString();
    const auto steps = SchemaSteps::compiled(DatabaseSettings::Kind::Embedded);
    ASSERT_TRUE(steps.ok());
    // Both lists hold action, record key and computer in one string: step 7 gives "upgrade step
    // 007 desk-01", the number padded to three digits.
    QStringList expected, recorded;
    for (const SchemaStep &step : steps.value)
        expected << QStringLiteral("upgrade step %1 desk-01").arg(step.number, 3, 10, QLatin1Char('0'));
    for (const AuditEntry &e : entries.value) {
        recorded << QStringLiteral("%1 %2 %3").arg(e.action, e.recordKey, e.computer);
        EXPECT_FALSE(e.who.isEmpty());
        EXPECT_TRUE(e.after.contains(QLatin1String("\"description\""))) << e.after.toStdString();
    }
    // Comparing whole lists catches a missing entry, a doubled one and a wrong order alike.
    EXPECT_EQ(recorded, expected);

    // A second upgrade has nothing to apply and records nothing.
    ASSERT_EQ(SchemaCommands::run(settings, QStringLiteral("desk-01"), {QStringLiteral("upgrade")}, QStringLiteral("test"),
                                  outStream, errStream),
              0)
        << err.toStdString();
    EXPECT_EQ(admin.auditEntries({}).value.size(), expected.size());
}

} // namespace

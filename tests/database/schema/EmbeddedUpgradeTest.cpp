// Upgrading the embedded file: from the versions a site may hold, a step that fails half-way,
// an upgrade killed mid-step, two upgrades at once, and what the start-up check refuses.
#include "database/schema/SchemaCheck.h"
#include "database/schema/SchemaHistory.h"
#include "database/schema/SchemaUpgrade.h"
#include "database/schema/SchemaTestSteps.h"
#include "support/TempPayrollFile.h"

#include <QSqlError>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Kind = DatabaseSettings::Kind;

// Drives the embedded schema upgrade against real temporary SQLite files, each test getting a new
// one from the fixture. SetUp() seeds three rows, makeVersion() strips the file back to an older
// shape, and upgrader() builds the object that brings it forward. history() and data() are then
// read before and after, so that a test can tell both which version the file claims and whether
// its rows survived. The fork and thread tests open connections of their own by path, and the
// start-up check test makes a file for each case.
class EmbeddedUpgradeTest : public ::testing::Test
{
protected:
    // One row in each of three tables, so data() has something to lose. None of them sets
    // RegisteredAt, the column makeVersion(0) drops and an upgrade adds back.
    void SetUp() override
    {
        payroll.exec(QStringLiteral("INSERT INTO tbcMaster (empnum, Lastname, Firstname) VALUES ('10001', 'Cruz', 'Ana')"));
        payroll.exec(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES ('10001', 2, x'0102')"));
        payroll.exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                                    "VALUES ('10001', '2026-12-01 08:00:00', '1', 'C1', 'T01')"));
    }

    // The file as a site made it before the schema history (version 1), or before RegisteredAt (0).
    void makeVersion(int version)
    {
        // Without this table the version can't be read from a record and has to be worked out from
        // the file's shape. Any version other than 0 gets just this drop, so the helper can't
        // produce a file between version 1 and the newest.
        payroll.exec(QStringLiteral("DROP TABLE tbcSchemaHistory"));
        if (version == 0)
            payroll.exec(QStringLiteral("ALTER TABLE tbcFingerPrint DROP COLUMN RegisteredAt"));
    }

    // Reads from the file on each call, so a result taken before an upgrade doesn't follow it. It
    // needs payroll.connection open, which the kill test closes for a while.
    DbResult<SchemaHistory> history() { return SchemaHistory::read(*payroll.connection, Kind::Embedded); }

    // The rows every upgrade must keep.
    QString data()
    {
        // For the seeded rows this gives 10001Cruz/1000120102/100012026-12-01 08:00:00C1. In SQL,
        // joining with NULL gives NULL, and group_concat over no rows is NULL, so emptying just
        // one of the tables blanks the whole string. RegisteredAt is left out on purpose of the
        // comparison, since it comes and goes with the version.
        const auto rows = payroll.connection->query(
            QStringLiteral("SELECT (SELECT group_concat(empnum || Lastname) FROM tbcMaster) || '/' || "
                           "(SELECT group_concat(empnum || FingerIndex || hex(FingerPrint)) FROM tbcFingerPrint) || '/' || "
                           "(SELECT group_concat(empnum || TransDate || ControlCode) FROM tbcHandPunch)"),
            {});
        return rows.value.value(0, 0).toString();
    }

    // Takes the session as a parameter because the thread test passes a connection of its own. The
    // last argument is the name that ends up in appliedBy of the history rows.
    SchemaUpgrade upgrader(DbSession &session)
    {
        return SchemaUpgrade(session, Kind::Embedded, SchemaUpgrade::throughQuery(session), QStringLiteral("test@kiosk-01"));
    }

    TempPayrollFile payroll;
};

TEST_F(EmbeddedUpgradeTest, ANewFileIsAtTheNewestVersionWithEveryStepRecorded)
{
    const auto read = history();
    ASSERT_TRUE(read.ok()) << read.status.description().toStdString();
    EXPECT_EQ(read.value.version, SchemaSteps::newestVersion());
    // One row per version, with the base schema counted as version 1: a newest version of 3 would
    // mean three rows, the first of them "base".
    ASSERT_EQ(read.value.entries.size(), SchemaSteps::newestVersion());
    EXPECT_EQ(read.value.entries.first().name, QStringLiteral("base"));
    EXPECT_TRUE(SchemaCheck::check(*payroll.connection, Kind::Embedded).ok());
}

class OlderFileTest : public EmbeddedUpgradeTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(OlderFileTest, IsRecognisedAndUpgradedKeepingItsRows)
{
    // data() is taken before makeVersion(), so the comparison at the end covers the downgrade as
    // well as the upgrade.
    const int from = GetParam();
    const QString before = data();
    makeVersion(from);
    ASSERT_EQ(history().value.version, from);
    // Both sides are booleans: the hint to upgrade must appear exactly when steps are outstanding,
    // and must be absent if version 1 were ever the newest.
    EXPECT_EQ(SchemaCheck::check(*payroll.connection, Kind::Embedded).description().contains(QStringLiteral("Run dtr-admin upgrade")),
              from < SchemaSteps::newestVersion());

    QStringList applied;
    const auto reached = upgrader(*payroll.connection).upgrade([&](const QString &m) { applied << m; });
    ASSERT_TRUE(reached.ok()) << reached.status.description().toStdString();
    EXPECT_EQ(reached.value, SchemaSteps::newestVersion());
    // The callback runs once for each applied step. With a newest version of 3, a file at 0
    // reports three steps and a file at 1 reports two.
    EXPECT_EQ(applied.size(), SchemaSteps::newestVersion() - from);
    const auto after = history();
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after.value.entries.size(), SchemaSteps::newestVersion());
    // A version 1 file still ends with a row for each version, although one step fewer was
    // reported: its first row is "base", recorded by this upgrade for a schema that was already
    // there. A version 0 file reaches version 1 through the "registered-at" step, which names the
    // row instead.
    EXPECT_EQ(after.value.entries.at(0).name, from == 0 ? QStringLiteral("registered-at") : QStringLiteral("base"));
    EXPECT_EQ(after.value.entries.at(0).appliedBy, QStringLiteral("test@kiosk-01"));
    EXPECT_EQ(data(), before);
    EXPECT_TRUE(SchemaCheck::check(*payroll.connection, Kind::Embedded).ok());
    // Once more: nothing left to do.
    applied.clear();
    EXPECT_EQ(upgrader(*payroll.connection).upgrade([&](const QString &m) { applied << m; }).value,
              SchemaSteps::newestVersion());
    EXPECT_TRUE(applied.isEmpty());
}

// The two shapes a file without a history table can have, which are also the two makeVersion() can
// build.
INSTANTIATE_TEST_SUITE_P(Versions, OlderFileTest, ::testing::Values(0, 1));

TEST_F(EmbeddedUpgradeTest, AStepThatFailsHalfWayLeavesTheVersionAndTheRowsAsTheyWere)
{
    const QString before = data();
    const int newest = SchemaSteps::newestVersion();
    SchemaUpgrade upgrade = upgrader(*payroll.connection);
    // The column was added by hand already: the step's third statement fails.
    upgrade.setSteps(builtInStepsAnd(Kind::Embedded, {QStringLiteral("CREATE TABLE tbcHalfWay (x INTEGER)"),
                                                       QStringLiteral("DELETE FROM tbcHandPunch"),
                                                       QStringLiteral("ALTER TABLE tbcFingerPrint ADD COLUMN RegisteredAt TEXT")}));
    // The fresh file already has the built-in steps, so the added one is all there is to run. Its
    // first two statements succeed before the third fails, which leaves real changes to undo.
    const auto failed = upgrade.upgrade();
    ASSERT_FALSE(failed.ok());
    const QString said = failed.status.description();
    // The number is padded with zeros to three digits: with a newest version of 3 the text is
    // "Step 004 (half-way) failed".
    EXPECT_TRUE(said.contains(QStringLiteral("Step %1 (half-way) failed").arg(newest + 1, 3, 10, QLatin1Char('0'))))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("duplicate column"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("stays at schema version %1").arg(newest))) << said.toStdString();
    EXPECT_EQ(history().value.version, newest);
    EXPECT_EQ(data(), before);
    // SQLite can roll back CREATE TABLE like any other change, so the table made by the first
    // statement must be gone too.
    EXPECT_EQ(payroll.connection->query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'tbcHalfWay'"), {})
                  .value.value(0, 0)
                  .toInt(),
              0);
}

TEST_F(EmbeddedUpgradeTest, AnUpgradeKilledMidStepLeavesTheVersionBeforeIt)
{
    makeVersion(0);
    const QString before = data();
    // The child opens the file afresh: a SQLite connection must not cross a fork.
    payroll.connection.reset();
    // The child leaves only by SIGKILL or _exit(), never by returning, so it doesn't run the
    // fixture's teardown or the remaining tests a second time.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first statement of step 001 runs, then the process dies as under kill -9.
        auto own = EmbeddedConnection::open(payroll.path, TempPayrollFile::kHost);
        if (!own.ok())
            ::_exit(3);
        DbSession &session = *own.value;
        SchemaUpgrade upgrade(session, Kind::Embedded,
                              [&session](const QString &statement) {
                                  // The statement has to run before the kill, so that the process
                                  // dies with a change made but its step unfinished.
                                  const DbStatus ran = session.query(statement, {}).status;
                                  ::kill(::getpid(), SIGKILL);
                                  return ran;
                              },
                              QStringLiteral("killed@kiosk-01"));
        upgrade.upgrade();
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 3 means the child couldn't open the file, 4 that the upgrade returned without
    // being killed. Either one fails here, and the printed status tells them apart.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // Opening the file again lets SQLite discard what the dead process hadn't committed.
    payroll.connection = std::move(EmbeddedConnection::open(payroll.path, TempPayrollFile::kHost).value);
    ASSERT_NE(payroll.connection, nullptr);

    const auto read = history();
    ASSERT_TRUE(read.ok()) << read.status.description().toStdString();
    EXPECT_EQ(read.value.version, 0);
    EXPECT_FALSE(read.value.hasTable);
    EXPECT_EQ(data(), before);
    // The interrupted file must also remain upgradable, with no leftover lock or half-made object
    // in the way.
    const auto reached = upgrader(*payroll.connection).upgrade();
    ASSERT_TRUE(reached.ok()) << reached.status.description().toStdString();
    EXPECT_EQ(reached.value, SchemaSteps::newestVersion());
}

TEST_F(EmbeddedUpgradeTest, TwoUpgradesAtOnceApplyEachStepOnce)
{
    makeVersion(0);
    // A third writer holds the file until both upgrades are waiting for it.
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    holder.setDatabaseName(payroll.path);
    ASSERT_TRUE(holder.open());
    QSqlQuery begin(holder);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // hold nobody back.
    ASSERT_TRUE(begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) << begin.lastError().text().toStdString();

    std::atomic<int> applied{0};
    DbResult<int> results[2];
    // Each thread opens its own connection, as Qt ties one to the thread that created it. Each
    // writes just its own slot of results, read after the joins, while the shared counter is
    // atomic.
    auto run = [&](int i) {
        auto own = EmbeddedConnection::open(payroll.path, TempPayrollFile::kHost);
        if (!own.ok()) {
            results[i] = DbResult<int>::failure(own.status.description());
            return;
        }
        results[i] = upgrader(*own.value).upgrade([&](const QString &) { ++applied; });
    };
    std::thread first(run, 0), second(run, 1);
    // Time for both threads to reach the lock. A slower thread would only make the contest weaker,
    // not the result wrong.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QSqlQuery end(holder);
    end.exec(QStringLiteral("ROLLBACK"));
    first.join();
    second.join();
    holder.close();
    // removeDatabase() expects no handle on the connection to remain, so the local one is emptied
    // first.
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));

    for (const auto &result : results) {
        ASSERT_TRUE(result.ok()) << result.status.description().toStdString();
        EXPECT_EQ(result.value, SchemaSteps::newestVersion());
    }
    // The total over both threads: for a newest version of 3 it must be 3, not 6. The upgrade that
    // comes second finds the steps done and still reports success.
    EXPECT_EQ(applied.load(), SchemaSteps::newestVersion());
    EXPECT_EQ(history().value.entries.size(), SchemaSteps::newestVersion());
}

TEST_F(EmbeddedUpgradeTest, TheStartUpCheckRefusesWhatThisProgramCannotUse)
{
    const int newest = SchemaSteps::newestVersion();
    const QString insert = SchemaHistory::insertStatement();
    const struct
    {
        const char *name;
        QStringList setup; // run on the fresh file
        // With a newest version of 3, row 4 follows on directly and the additive flag decides,
        // while row 5 leaves 4 missing and is refused even though it is additive.
        int extraVersion;  // a history row beyond the newest (0: none)
        bool additive;
        const char *said; // "" when the check lets the program work
    } cases[] = {
        {"newest", {}, 0, false, ""},
        {"newer by an additive step", {}, newest + 1, true, ""},
        {"newer by a step that changes", {}, newest + 1, false, "newer than this program knows"},
        {"a gap in the history", {}, newest + 2, true, "has a gap"},
        {"older", {QStringLiteral("DROP TABLE tbcSchemaHistory"), QStringLiteral("ALTER TABLE tbcFingerPrint DROP COLUMN RegisteredAt")},
         0, false, "Run dtr-admin upgrade"},
        {"not a PAYROLL database", {QStringLiteral("DROP TABLE tbcSchemaHistory"), QStringLiteral("DROP TABLE tbcHandPunch")}, 0,
         false, "not a PAYROLL database"},
    };
    for (const auto &c : cases) {
        TempPayrollFile file;
        for (const QString &statement : c.setup)
            file.exec(statement);
        if (c.extraVersion)
            file.exec(insert, {c.extraVersion, QStringLiteral("later"), QStringLiteral("a later change"), c.additive ? 1 : 0,
                               QStringLiteral("test")});
        const DbStatus checked = SchemaCheck::check(*file.connection, Kind::Embedded);
        if (!*c.said) {
            EXPECT_TRUE(checked.ok()) << c.name << ": " << checked.description().toStdString();
            continue;
        }
        ASSERT_FALSE(checked.ok()) << c.name;
        EXPECT_TRUE(checked.description().contains(QString::fromLatin1(c.said))) << c.name << ": "
                                                                               << checked.description().toStdString();
        // The runner refuses the same databases, changing nothing.
        if (QByteArray(c.said) != "Run dtr-admin upgrade" && QByteArray(c.said) != "newer than this program knows") {
            EXPECT_FALSE(upgrader(*file.connection).upgrade().ok()) << c.name;
        }
    }
}

} // namespace

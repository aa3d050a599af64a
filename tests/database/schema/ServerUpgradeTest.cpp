// Upgrading PostgreSQL (the server of scripts/with-postgres; skipped without one): from the
// versions a site may hold, a step that fails half-way, and two upgrades at once.
#include "database/schema/SchemaHistory.h"
#include "database/schema/SchemaTestSteps.h"
#include "database/schema/SchemaUpgrade.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "support/TestServers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Kind = DatabaseSettings::Kind;

// This must be the key the upgrade itself locks with. The last test takes the lock under this key
// to hold two upgrades back; with another key they would simply run past it.
constexpr qint64 kUpgradeLockKey = 0x44545253; // the runner's advisory lock

// Gives each test a database of its own at the newest schema version, with one employee, one
// fingerprint and one punch whose survival can be checked. Tests then turn the schema back with
// makeVersion() and upgrade it again.
class ServerUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!givenTestServer(settings))
            GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
        // The process id keeps test processes that share a server apart. Tests within one process
        // reuse the name, hence the drop before the create.
        settings.database = QStringLiteral("dtr_schema_%1").arg(QCoreApplication::applicationPid());
        admin = ServerConnection::open(settings, QStringLiteral("postgres"), settings.user, settings.password,
                                       QStringLiteral("setup"))
                    .value;
        ASSERT_NE(admin, nullptr);
        // Clears a database left by a run that did not finish; FORCE also ends sessions still
        // connected to it. The result goes unchecked, since the CREATE DATABASE that follows is
        // asserted.
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
        ASSERT_TRUE(admin->executeScript(QStringLiteral("CREATE DATABASE %1").arg(settings.database)).ok());
        payroll = open();
        ASSERT_NE(payroll, nullptr);
        const DbStatus installed = ServerSchema::installNew(*payroll, QStringLiteral("test"));
        ASSERT_TRUE(installed.ok()) << installed.description().toStdString();
        for (const char *statement :
             {"INSERT INTO tbcMaster (empnum, Lastname, Firstname) VALUES ('10001', 'Cruz', 'Ana')",
              "INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES ('10001', 2, '\\x0102')",
              "INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
              "VALUES ('10001', '2026-12-01 08:00:00', '1', 'C1', 'T01')"})
            ASSERT_TRUE(payroll->executeScript(QString::fromLatin1(statement)).ok()) << statement;
    }
    // GoogleTest calls this even when SetUp skipped or failed, so admin may still be null. Our own
    // payroll session is closed before its database is dropped.
    void TearDown() override
    {
        payroll.reset();
        if (admin)
            admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
    }

    // Hands on the connection without its status, so callers test the pointer for null. Each call
    // makes a separate session, which the lock test depends on.
    std::unique_ptr<ServerConnection> open()
    {
        return std::move(ServerConnection::open(settings, settings.database, settings.user, settings.password,
                                                QStringLiteral("kiosk-07"))
                             .value);
    }

    // The returned object keeps a reference to the connection, through the lambda as well, so the
    // connection must outlive it.
    static SchemaUpgrade upgrader(ServerConnection &connection)
    {
        return SchemaUpgrade(connection, Kind::PostgreSql,
                             [&connection](const QString &statement) { return connection.executeScript(statement); },
                             QStringLiteral("test@kiosk-07"));
    }

    // Turns a newest database into an older one. Without the history table the version has to be
    // recognised from the tables themselves: with RegisteredAt still there it reads as 1, without
    // it as 0. Every argument other than 0 gives the version 1 form. A failed ASSERT leaves only
    // this helper, not the calling test.
    void makeVersion(int version)
    {
        ASSERT_TRUE(payroll->executeScript(QStringLiteral("DROP TABLE tbcSchemaHistory")).ok());
        if (version == 0) {
            ASSERT_TRUE(payroll->executeScript(QStringLiteral("ALTER TABLE tbcFingerPrint DROP COLUMN RegisteredAt")).ok());
        }
    }

    int version() { return SchemaHistory::read(*payroll, Kind::PostgreSql).value.version; }

    // Folds the rows of three tables into one string to compare before and after; with the rows of
    // SetUp it starts 10001Cruz/1000120102/. If a table lost all its rows, string_agg would give
    // NULL and turn the whole result NULL, which also differs. RegisteredAt is left out, so
    // dropping and adding that column does not count as a change.
    QString data()
    {
        const auto rows = payroll->query(
            QStringLiteral("SELECT (SELECT string_agg(empnum || Lastname, ',') FROM tbcMaster) || '/' || "
                           "(SELECT string_agg(empnum || FingerIndex || encode(FingerPrint, 'hex'), ',') FROM tbcFingerPrint) "
                           "|| '/' || (SELECT string_agg(empnum || TransDate || ControlCode, ',') FROM tbcHandPunch)"),
            {});
        return rows.value.value(0, 0).toString();
    }

    DatabaseSettings settings;
    // Stays connected to the postgres database, because PostgreSQL does not let a session drop the
    // database it is connected to.
    std::unique_ptr<ServerConnection> admin;
    std::unique_ptr<ServerConnection> payroll;
};

TEST_F(ServerUpgradeTest, OlderDatabasesAreRecognisedAndUpgradedKeepingTheirRows)
{
    EXPECT_EQ(version(), SchemaSteps::newestVersion());
    const QString before = data();
    // Each round starts from the newest version: the first from the fresh install, the second from
    // the upgrade that the first has just completed.
    for (int from : {1, 0}) {
        SCOPED_TRACE(from);
        makeVersion(from);
        ASSERT_EQ(version(), from);
        QStringList applied;
        const auto reached = upgrader(*payroll).upgrade([&](const QString &m) { applied << m; });
        ASSERT_TRUE(reached.ok()) << reached.status.description().toStdString();
        EXPECT_EQ(reached.value, SchemaSteps::newestVersion());
        // The callback runs once per applied step, so from version 1 there is one call fewer than
        // from 0.
        EXPECT_EQ(applied.size(), SchemaSteps::newestVersion() - from);
        const auto history = SchemaHistory::read(*payroll, Kind::PostgreSql);
        ASSERT_TRUE(history.ok()) << history.status.description().toStdString();
        ASSERT_EQ(history.value.entries.size(), SchemaSteps::newestVersion());
        // The history is complete either way. From 0, step 1 really ran and left its own name;
        // from 1 it did not run, and a row called base stands in its place.
        EXPECT_EQ(history.value.entries.at(0).name, from == 0 ? QStringLiteral("registered-at") : QStringLiteral("base"));
        EXPECT_EQ(data(), before);
    }
}

TEST_F(ServerUpgradeTest, AStepThatFailsHalfWayLeavesTheVersionAndTheRowsAsTheyWere)
{
    const QString before = data();
    const int newest = SchemaSteps::newestVersion();
    SchemaUpgrade upgrade = upgrader(*payroll);
    // The first two statements succeed and the third fails, since RegisteredAt exists already. By
    // then a table has been created and the punches deleted, so the checks below pass only if both
    // are rolled back. The database is at the newest version, which leaves the extra step as the
    // only one to run.
    upgrade.setSteps(builtInStepsAnd(Kind::PostgreSql, {QStringLiteral("CREATE TABLE tbcHalfWay (x integer);"),
                                                         QStringLiteral("DELETE FROM tbcHandPunch;"),
                                                         QStringLiteral("ALTER TABLE tbcFingerPrint ADD COLUMN RegisteredAt text;")}));
    const auto failed = upgrade.upgrade();
    ASSERT_FALSE(failed.ok());
    const QString said = failed.status.description();
    EXPECT_TRUE(said.contains(QStringLiteral("(half-way) failed"))) << said.toStdString();
    // Lower case, because PostgreSQL folds unquoted names and reports the column that way.
    EXPECT_TRUE(said.contains(QStringLiteral("registeredat"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("stays at schema version %1").arg(newest))) << said.toStdString();
    EXPECT_EQ(version(), newest);
    EXPECT_EQ(data(), before);
    // to_regclass gives NULL for a table that does not exist, so this is false only when the
    // CREATE TABLE was undone.
    EXPECT_FALSE(payroll->query(QStringLiteral("SELECT to_regclass('tbchalfway') IS NOT NULL"), {}).value.value(0, 0).toBool());
}

TEST_F(ServerUpgradeTest, TwoUpgradesAtOnceApplyEachStepOnce)
{
    makeVersion(0);
    // A third session holds the upgrade lock until both upgrades wait for it.
    std::unique_ptr<ServerConnection> holder = open();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->query(QStringLiteral("SELECT pg_advisory_lock(?)"), {kUpgradeLockKey}).ok());

    std::atomic<int> applied{0};
    DbResult<int> results[2];
    // Each thread needs its own session: an advisory lock does not block the session that already
    // holds it. Each writes only its own slot of results, which is read after the joins.
    auto run = [&](int i) {
        std::unique_ptr<ServerConnection> own = open();
        if (!own) {
            results[i] = DbResult<int>::failure(QStringLiteral("no connection"));
            return;
        }
        results[i] = upgrader(*own).upgrade([&](const QString &) { ++applied; });
    };
    std::thread first(run, 0), second(run, 1);
    // Time for both threads to connect and queue for the lock. A slower thread does not fail the
    // test, it only makes the two overlap less.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // EXPECT rather than ASSERT: returning here would destroy two threads not yet joined, which
    // ends the whole process.
    EXPECT_TRUE(holder->query(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kUpgradeLockKey}).ok());
    first.join();
    second.join();

    for (const auto &result : results) {
        ASSERT_TRUE(result.ok()) << result.status.description().toStdString();
        EXPECT_EQ(result.value, SchemaSteps::newestVersion());
    }
    // Counted over both upgrades together. With a newest version of 3 the sum must be 3, however
    // the steps are shared out; 6 would mean that each upgrade applied them all.
    EXPECT_EQ(applied.load(), SchemaSteps::newestVersion());
    EXPECT_EQ(SchemaHistory::read(*payroll, Kind::PostgreSql).value.entries.size(), SchemaSteps::newestVersion());
}

} // namespace

// The kiosk's reports of itself, run on a real background worker against a real SQLite file and
// the PostgreSQL server of scripts/with-postgres (when given), read back through the office's
// administration interface: a kiosk seen online, then stale once it stops; the reader unplugged;
// a refused finger and an unknown number recorded; a computer that is no terminal refused, its
// heartbeat counted as failed and dropped.
#include "database/TerminalHealth.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/server/ServerConnection.h"
#include "dtr-admin/ServerAdmin.h"
#include "kiosk/background/BackgroundReporting.h"
#include "kiosk/background/BackgroundWorker.h"
#include "platform/SystemLocalClock.h"
#include "support/TestServers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs each test once per backend name. For every test SetUp makes a fresh database with a single
// registered terminal, kiosk-01. The kiosk side then writes through sessions made by opener(),
// while the checks read the results back through admin, which works on its own desk session.
class BackgroundReportingTest : public ::testing::TestWithParam<const char *>
{
protected:
    // The order matters: the database must exist before desk can open it, and admin needs desk
    // before it can register the terminal. A failed ASSERT or a skip here keeps the test body from
    // running, but TearDown still runs and has to cope with members that were not set.
    void SetUp() override
    {
        embedded = QString::fromLatin1(GetParam()) == QLatin1String("embedded");
        if (embedded) {
            path = dir.filePath(QStringLiteral("payroll.db"));
            ASSERT_TRUE(EmbeddedConnection::create(path, QStringLiteral("desk-01")).ok());
        } else {
            if (!givenTestServer(settings))
                GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
            // The process number in the name keeps test runs going on at the same time out of each
            // other's database.
            settings.database = QStringLiteral("dtr_reports_%1").arg(QCoreApplication::applicationPid());
            // This session is on the postgres database because PostgreSQL cannot drop a database
            // from a session connected to it. It stays open until TearDown needs it again.
            server = ServerConnection::open(settings, QStringLiteral("postgres"), settings.user, settings.password,
                                            QStringLiteral("setup"))
                         .value;
            ASSERT_NE(server, nullptr);
            // Clears what an interrupted run with the same process number may have left; otherwise
            // CREATE DATABASE would fail on the existing name.
            server->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
            ASSERT_TRUE(server->executeScript(QStringLiteral("CREATE DATABASE %1").arg(settings.database)).ok());
            ASSERT_TRUE(ServerAdmin(settings, QStringLiteral("setup")).init().ok());
        }
        desk = open(QStringLiteral("desk-01"));
        ASSERT_NE(desk, nullptr);
        admin = std::make_unique<SqlPayrollAdministration>(
            *desk, embedded ? DatabaseSettings::Kind::Embedded : DatabaseSettings::Kind::PostgreSql);
        // Only this host name is registered, which is why kiosk-99 is refused in the second test.
        ASSERT_TRUE(admin->addTerminal(QStringLiteral("kiosk-01"), QStringLiteral("T01")).ok());
    }
    void TearDown() override
    {
        // admin was built on *desk, so it goes before the session it uses.
        admin.reset();
        desk.reset();
        // server is null for the embedded backend and after a skip. FORCE ends connections still
        // open on the database, which would otherwise block the drop.
        if (server)
            server->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
    }

    // Passes on just the session and leaves out the status, so callers recognise a failed opening
    // by a null pointer.
    std::unique_ptr<DbSession> open(const QString &host)
    {
        if (embedded)
            return std::move(EmbeddedConnection::open(path, host).value);
        return std::move(ServerConnection::open(settings, settings.database, settings.user, settings.password, host).value);
    }

    TerminalReporter::SessionOpener opener(const QString &host)
    {
        // The opener is called later, so host is captured by value. It also captures the fixture,
        // which therefore has to outlive the reports. A null session becomes a failed DbResult.
        return [this, host] {
            std::unique_ptr<DbSession> session = open(host);
            if (!session)
                return DbResult<std::unique_ptr<DbSession>>::failure(QStringLiteral("cannot open"));
            return DbResult<std::unique_ptr<DbSession>>{std::move(session), DbStatus::success()};
        };
    }

    // Also hands back the server's time, since the age of a heartbeat is judged by that clock. The
    // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value. Row 0 is enough with one terminal registered.
    TerminalStatusRecord kioskOnBoard(QDateTime *serverNow)
    {
        const auto board = admin->terminalBoard();
        EXPECT_TRUE(board.ok()) << board.status.description().toStdString();
        *serverNow = board.value.serverNow;
        return board.value.terminals.value(0);
    }

    bool embedded = true;
    QTemporaryDir dir;
    QString path;
    DatabaseSettings settings;
    std::unique_ptr<ServerConnection> server;
    std::unique_ptr<DbSession> desk;
    std::unique_ptr<SqlPayrollAdministration> admin;
    SystemLocalClock clock;
};

TEST_P(BackgroundReportingTest, KioskSeenOnlineThenStaleReaderUnpluggedAndRefusalsRecorded)
{
    // Declared outside the block so that the worker outlives the reports that run their jobs on
    // it.
    BackgroundWorker worker;
    {
        // The interval of 1 fits the waits below: 1500 ms covers the next heartbeat, and 4 seconds
        // is more than three intervals.
        BackgroundReporting reports(worker, opener(QStringLiteral("kiosk-01")), clock, 1);
        reports.update([](TerminalReport &r) {
            r.programVersion = QStringLiteral("2.0.1");
            r.startedAt = QDateTime::currentDateTime();
        });
        reports.readerChanged(QStringLiteral("connected"), QStringLiteral("simulated-1"));
        reports.start();
        // The pair holds heartbeats sent, then failed; the refused computer below gives 0 and 1
        // instead.
        EXPECT_EQ(reports.heartbeatCounts(), std::make_pair(1, 0)); // the first one goes at once

        QDateTime now;
        TerminalStatusRecord kiosk = kioskOnBoard(&now);
        const TerminalHealth::Limits limits;
        EXPECT_EQ(TerminalHealth::state(kiosk, now, limits), TerminalHealth::State::Online);
        EXPECT_EQ(kiosk.readerDevice, QStringLiteral("simulated-1"));
        EXPECT_LE(qAbs(kiosk.clockOffsetSeconds), 2);

        // Unplugged: the next heartbeat carries it.
        reports.readerChanged(QStringLiteral("disconnected"), QStringLiteral("simulated-1"));
        // qWait keeps the event loop running, so timers of this thread can fire during the wait; a
        // plain sleep would hold them up.
        QTest::qWait(1500);
        kiosk = kioskOnBoard(&now);
        EXPECT_EQ(kiosk.readerState, QStringLiteral("disconnected"));
        EXPECT_TRUE(TerminalHealth::problems(kiosk, now, limits).contains(QStringLiteral("reader disconnected")));

        const QDateTime at = QDateTime::currentDateTime();
        reports.record({at, QStringLiteral("10201"), QStringLiteral("1"), RefusedAttempt::kFingerNotMatched});
        reports.record({at, QStringLiteral("99999"), QStringLiteral("3"), RefusedAttempt::kUnknownNumber});
    } // the kiosk stops: the reports' jobs end first
    const auto attempts = admin->refusedAttempts({});
    ASSERT_TRUE(attempts.ok()) << attempts.status.description().toStdString();
    ASSERT_EQ(attempts.value.size(), 2);
    // Both attempts carry the same time, so the order in which they come back is not relied on;
    // the reasons are sorted before comparing.
    QStringList reasons{attempts.value.at(0).reason, attempts.value.at(1).reason};
    reasons.sort();
    EXPECT_EQ(reasons, QStringList({QStringLiteral("finger not matched"), QStringLiteral("unknown number")}));

    // Stopped: three of its intervals later (on the server's clock) it is stale.
    QDateTime now;
    const TerminalStatusRecord kiosk = kioskOnBoard(&now);
    // Moves the time of judgement 4 seconds ahead instead of waiting.
    EXPECT_EQ(TerminalHealth::state(kiosk, now.addSecs(4), TerminalHealth::Limits()), TerminalHealth::State::Stale);
}

TEST_P(BackgroundReportingTest, AComputerThatIsNoTerminalHasItsHeartbeatsDropped)
{
    BackgroundWorker worker;
    // With an interval of 30 no second heartbeat falls due during the test, so the failed count
    // stays at 1.
    BackgroundReporting reports(worker, opener(QStringLiteral("kiosk-99")), clock, 30);
    reports.start();
    EXPECT_EQ(reports.heartbeatCounts(), std::make_pair(0, 1));
    // Read through the desk's session: the refused heartbeat left no row behind.
    EXPECT_EQ(desk->query(QStringLiteral("SELECT count(*) FROM tbcTerminalHeartbeat"), {}).value.value(0, 0).toInt(), 0);
}

// The value selects the branch in SetUp and also ends the test's name, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, BackgroundReportingTest, ::testing::Values("embedded", "postgresql"),
                         [](const auto &param) { return std::string(param.param); });

} // namespace

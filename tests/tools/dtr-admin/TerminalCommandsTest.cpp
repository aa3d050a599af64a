// dtr-admin terminals status and attempts on a real embedded file and on the PostgreSQL server of
// scripts/with-postgres (when given): the heartbeats written through the kiosk's own procedure,
// --check's exit status for each way a kiosk needs attention, an unreachable database's own
// status, and the refused attempts recorded, listed and purged.
#include "database/PunchDateFormat.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/server/ServerConnection.h"
#include "dtr-admin/ServerAdmin.h"
#include "dtr-admin/TerminalCommands.h"
#include "support/TestServers.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Runs each test once per backend, named by the parameter. Two sessions play the two sides: desk
// is the administrator's computer, which admin works through, and kiosk is the terminal that sends
// heartbeats and refused attempts. The tests themselves stay the same for both backends, apart
// from SQL that differs between them.
class TerminalCommandsTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        embedded = QString::fromLatin1(GetParam()) == QLatin1String("embedded");
        if (embedded) {
            path = dir.filePath(QStringLiteral("payroll.db"));
            ASSERT_TRUE(EmbeddedConnection::create(path, QStringLiteral("desk-01")).ok());
        } else {
            // Without a server the remaining setup is skipped and all the pointers stay null;
            // TearDown still runs and copes with that.
            if (!givenTestServer(settings))
                GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
            settings.database = QStringLiteral("dtr_terminals_%1").arg(QCoreApplication::applicationPid());
            // This session stays on the postgres database until TearDown, because the test
            // database can be neither created nor dropped from a session connected to it.
            server = ServerConnection::open(settings, QStringLiteral("postgres"), settings.user, settings.password,
                                            QStringLiteral("setup"))
                         .value;
            ASSERT_NE(server, nullptr);
            server->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
            ASSERT_TRUE(server->executeScript(QStringLiteral("CREATE DATABASE %1").arg(settings.database)).ok());
            // The new database is empty; init() has to install the tables and procedures before a
            // terminal can be added or a heartbeat sent.
            const DbStatus init = ServerAdmin(settings, QStringLiteral("setup")).init();
            ASSERT_TRUE(init.ok()) << init.description().toStdString();
        }
        desk = open(QStringLiteral("desk-01"));
        ASSERT_NE(desk, nullptr);
        admin = std::make_unique<SqlPayrollAdministration>(
            *desk, embedded ? DatabaseSettings::Kind::Embedded : DatabaseSettings::Kind::PostgreSql);
        // Registers the terminal that the kiosk session then reports as. Without this row its
        // heartbeats would be refused like those of kiosk-99.
        ASSERT_TRUE(admin->addTerminal(QStringLiteral("kiosk-01"), QStringLiteral("T01")).ok());
        kiosk = open(QStringLiteral("KIOSK-01")); // the terminal is known in any case
        ASSERT_NE(kiosk, nullptr);
    }
    void TearDown() override
    {
        // admin goes first because it works through desk. Both sessions are closed before the
        // database they use is dropped.
        admin.reset();
        kiosk.reset();
        desk.reset();
        if (server)
            server->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
    }

    // The host is the computer name the database will know this session by. A failed open returns
    // null and loses its reason, so callers check the pointer before they use it.
    std::unique_ptr<DbSession> open(const QString &host)
    {
        if (embedded)
            return std::move(EmbeddedConnection::open(path, host).value);
        return std::move(ServerConnection::open(settings, settings.database, settings.user, settings.password, host).value);
    }

    // The server's clock now, moved by seconds, as a kiosk sends times.
    QString serverTime(int seconds)
    {
        const auto now = desk->query(desk->serverTimeQuery(), {});
        EXPECT_TRUE(now.ok()) << now.status.description().toStdString();
        QDateTime t = now.value.value(0, 0).toDateTime();
        // Depending on the backend the time may arrive as text that toDateTime() does not
        // understand; it is then parsed in the stored format.
        if (!t.isValid())
            t = QDateTime::fromString(now.value.value(0, 0).toString(), PunchDateFormat::kStoredDateTime);
        // Taking the database's clock as the base keeps the offsets independent of the clock and
        // time zone of the machine that runs the tests.
        return t.addSecs(seconds).toString(PunchDateFormat::kDateTime);
    }

    // clockAhead and oldestAge are in seconds. The oldest kept punch is stamped by the kiosk's own
    // clock, so it is moved by clockAhead as well: a kiosk 100 s ahead with a punch 40 s old sends
    // server time plus 60. Without a backlog there is no such time and a null string is sent.
    DbStatus heartbeat(DbSession &from, const QString &readerState, int clockAhead, int backlog, int oldestAge)
    {
        // As the kiosk calls it: the server tells the computer from the connection.
        return from
            .callAsThisComputer(QStringLiteral("proc_TIMEKEEPING_TerminalHeartbeat"),
                                {QStringLiteral("1.4.0"), serverTime(-3600), readerState, QStringLiteral("simulated"),
                                 serverTime(clockAhead), QString::number(backlog),
                                 backlog > 0 ? serverTime(clockAhead - oldestAge) : QString(), serverTime(-60),
                                 QStringLiteral("30")},
                                false)
            .status;
    }

    // Runs one command line in this process and returns its exit status. The line is split at
    // every single space, so no argument may contain one, and a doubled space would add an empty
    // argument.
    int command(const QString &line, QString *printed = nullptr)
    {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const int code = TerminalCommands::run(*admin, line.split(QLatin1Char(' ')), out, err);
        out.flush();
        err.flush();
        // Joins both streams and replaces the earlier text, so a check finds a message whichever
        // stream it went to and never sees the output of the command before.
        if (printed)
            *printed = outText + errText;
        return code;
    }

    bool embedded = true;
    // Used with both backends: the embedded file lies here, and so does the monitoring file.
    QTemporaryDir dir;
    QString path;
    DatabaseSettings settings;
    // Set only for PostgreSQL, so TearDown takes a null pointer to mean that there is no database
    // to drop.
    std::unique_ptr<ServerConnection> server;
    std::unique_ptr<DbSession> desk;
    std::unique_ptr<DbSession> kiosk;
    std::unique_ptr<SqlPayrollAdministration> admin;
};

TEST_P(TerminalCommandsTest, CheckExitsForEachWayAKioskNeedsAttention)
{
    struct Case
    {
        const char *name;
        const char *readerState;
        int clockAhead;  // seconds
        int backlog;
        // Matters only when backlog is above 0; otherwise no time of an oldest punch is sent.
        int oldestAge;   // seconds
        int silentFor;   // seconds the server has not heard from it
        // Appended directly to the command line, so a value that is not empty begins with the
        // space that separates it.
        const char *options;
        int exitCode;
        const char *shows;
    };
    // Heartbeats are sent with an interval of 30 s. Silent for 100 s is beyond three intervals (90
    // s) and needs attention, but is within five (150 s). A clock 3 x 3600 s ahead is shown as
    // 10800 s, while 120 s behind is accepted under a bound of 300. Both backlog cases have 3
    // punches, one with the oldest at 40 minutes and one at 60 seconds, so the age decides and not
    // the number.
    const Case cases[] = {
        {"all well", "connected", 0, 0, 0, 0, "", 0, "online"},
        {"stale after three intervals", "connected", 0, 0, 0, 100, "", 1, "stale: not seen for"},
        {"stale bound given", "connected", 0, 0, 0, 100, " --stale-intervals 5", 0, "online"},
        {"reader unplugged", "disconnected", 0, 0, 0, 0, "", 1, "reader disconnected"},
        {"no reader at all", "none", 0, 0, 0, 0, "", 1, "no reader"},
        {"clock hours ahead", "connected", 3 * 3600, 0, 0, 0, "", 1, "clock 10800 s ahead"},
        {"clock behind within a bound given", "connected", -120, 0, 0, 0, " --max-clock-offset 300", 0, "-120"},
        {"old backlog", "connected", 0, 3, 40 * 60, 0, "", 1, "3 kept punches, the oldest"},
        {"fresh backlog", "connected", 0, 3, 60, 0, "", 0, "online"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the heartbeat of the case before, so that the status rests on this case alone.
        ASSERT_TRUE(desk->query(QStringLiteral("DELETE FROM tbcTerminalHeartbeat"), {}).ok());
        const DbStatus sent = heartbeat(*kiosk, QString::fromLatin1(c.readerState), c.clockAhead, c.backlog, c.oldestAge);
        ASSERT_TRUE(sent.ok()) << sent.description().toStdString();
        if (c.silentFor > 0) {
            // The last heartbeat, as if the kiosk had stopped that long ago.
            const QString seen = embedded ? QStringLiteral("datetime(LastSeen, ?)")
                                          : QStringLiteral("LastSeen - CAST(? AS interval)");
            // The sign differs by backend: the embedded database adds the modifier "-100 seconds",
            // while PostgreSQL subtracts an interval of "100 seconds". No WHERE is needed, because
            // the table was emptied and holds just the one heartbeat.
            ASSERT_TRUE(desk->query(QStringLiteral("UPDATE tbcTerminalHeartbeat SET LastSeen = %1").arg(seen),
                                    {embedded ? QStringLiteral("-%1 seconds").arg(c.silentFor)
                                              : QStringLiteral("%1 seconds").arg(c.silentFor)})
                            .ok());
        }
        QString printed;
        EXPECT_EQ(command(QStringLiteral("terminals status --check") + QLatin1String(c.options), &printed), c.exitCode)
            << printed.toStdString();
        EXPECT_TRUE(printed.contains(QLatin1String(c.shows))) << printed.toStdString();
    }
}

TEST_P(TerminalCommandsTest, NeverSeenAndUnregisteredComputersAreToldApart)
{
    QString printed;
    // kiosk-01 was registered in SetUp but has sent nothing yet, and that alone must make --check
    // ask for attention.
    EXPECT_EQ(command(QStringLiteral("terminals status --check"), &printed), TerminalCommands::kAttention);
    EXPECT_TRUE(printed.contains(QLatin1String("never seen"))) << printed.toStdString();
    // A computer removed from the terminals (or never added) is refused, with the reason.
    auto stranger = open(QStringLiteral("kiosk-99"));
    // Opening a session works for an unknown computer too; it is the heartbeat procedure that
    // refuses it.
    ASSERT_NE(stranger, nullptr);
    const DbStatus refused = heartbeat(*stranger, QStringLiteral("connected"), 0, 0, 0);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.description().contains(QLatin1String("kiosk-99 is not a registered terminal")))
        << refused.description().toStdString();
    // The refused heartbeat must leave no row, or an unregistered computer would still turn up in
    // the table.
    EXPECT_EQ(desk->query(QStringLiteral("SELECT count(*) FROM tbcTerminalHeartbeat"), {}).value.value(0, 0).toInt(), 0);
}

TEST_P(TerminalCommandsTest, MonitoringFileIsWrittenWhole)
{
    ASSERT_TRUE(heartbeat(*kiosk, QStringLiteral("connected"), 7, 0, 0).ok());
    const QString file = dir.filePath(QStringLiteral("dtr.prom"));
    // The path becomes part of a line that is split at spaces, so the temporary folder's path must
    // not contain one.
    EXPECT_EQ(command(QStringLiteral("terminals status --format prometheus --output ") + file), 0);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // The line break is part of the text looked for, so the value has to end there: 1 does not
    // match 10, and below 7 does not match 70.
    EXPECT_TRUE(text.contains(QLatin1String("dtr_terminals_database_up 1\n"))) << text.toStdString();
    // The label carries the name as registered, kiosk-01, although the session that sent the
    // heartbeat calls itself KIOSK-01.
    EXPECT_TRUE(text.contains(QLatin1String("dtr_terminal_online{terminal=\"kiosk-01\"} 1\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("dtr_terminal_clock_offset_seconds{terminal=\"kiosk-01\"} 7\n")));
    EXPECT_TRUE(text.contains(QLatin1String("version=\"1.4.0\"")));
}

TEST_P(TerminalCommandsTest, RefusedAttemptsAreRecordedListedAndPurged)
{
    // Records an attempt as the kiosk does. The call names no computer: the database takes it from
    // the session, and the listing below must still show kiosk-01.
    auto refuse = [&](const QString &at, const QString &number, const QString &reason) {
        return kiosk
            ->callAsThisComputer(QStringLiteral("proc_TIMEKEEPING_RecordRefusedAttempt"),
                                 {at, number, QStringLiteral("1"), reason}, false)
            .status;
    };
    ASSERT_TRUE(refuse(serverTime(-60), QStringLiteral("10201"), QStringLiteral("finger not matched")).ok());
    ASSERT_TRUE(refuse(serverTime(-30), QStringLiteral("99999"), QStringLiteral("unknown number")).ok());
    // The procedure accepts only reasons it knows. This attempt must not be stored, and the count
    // at the end of the test relies on that.
    const DbStatus badReason = refuse(serverTime(0), QStringLiteral("10201"), QStringLiteral("felt like it"));
    ASSERT_FALSE(badReason.ok());
    EXPECT_TRUE(badReason.description().contains(QLatin1String("not one a refused attempt is recorded with")));

    QString printed;
    ASSERT_EQ(command(QStringLiteral("attempts --employee 10201"), &printed), 0);
    EXPECT_TRUE(printed.contains(QLatin1String("finger not matched"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QLatin1String("kiosk-01")));
    // The reason of the other attempt must be absent, which shows that --employee filters the
    // list.
    EXPECT_FALSE(printed.contains(QLatin1String("unknown number")));
    ASSERT_EQ(command(QStringLiteral("attempts"), &printed), 0);
    EXPECT_TRUE(printed.contains(QLatin1String("99999"))) << printed.toStdString();
    // The range ends the day before it starts; that must be an error with its own message and not
    // an empty list.
    EXPECT_EQ(command(QStringLiteral("attempts --from 2026-05-02 --to 2026-05-01"), &printed), 1);
    EXPECT_TRUE(printed.contains(QLatin1String("before it starts")));

    // The one older than the kept days goes; its purge is in the audit trail.
    ASSERT_EQ(command(QStringLiteral("attempts keep 30"), &printed), 0);
    // 31 days of 86400 s each, one day past the 30 kept, while the two earlier attempts are less
    // than some minutes old. The purge must therefore delete exactly this one.
    ASSERT_TRUE(refuse(serverTime(-31 * 86400), QStringLiteral("10201"), QStringLiteral("too soon")).ok());
    ASSERT_EQ(command(QStringLiteral("attempts purge"), &printed), 0);
    EXPECT_TRUE(printed.contains(QLatin1String("1 refused attempts older than 30 days deleted"))) << printed.toStdString();
    // Three attempts were recorded and one was purged; the one with the bad reason never counted.
    EXPECT_EQ(admin->refusedAttempts({}).value.size(), 2);
    AuditFilter audit;
    const auto entries = admin->auditEntries(audit);
    ASSERT_TRUE(entries.ok());
    // The purge was the last command that changed anything, so its entry has to be the last in the
    // trail.
    EXPECT_EQ(entries.value.last().action, QStringLiteral("attempts purge"));
}

// The parameter also becomes the end of each test's name, such as /embedded. gtest allows only
// letters, digits and underscores there, so a new backend's name must keep to them.
INSTANTIATE_TEST_SUITE_P(Backends, TerminalCommandsTest, ::testing::Values("embedded", "postgresql"),
                         [](const auto &param) { return std::string(param.param); });

TEST(TerminalCommandsUnreachable, TheDatabaseThatCannotBeReachedHasItsOwnExitStatus)
{
    QTemporaryDir dir;
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // The folder is new and gone.db was never created in it. A missing file must give
    // kUnreachable, a status of its own, so that a scheduled check can tell a database it cannot
    // open from a kiosk that needs attention.
    EXPECT_EQ(TerminalCommands::runOnFile(dir.filePath(QStringLiteral("gone.db")), QStringLiteral("desk-01"),
                                          {QStringLiteral("terminals"), QStringLiteral("status"), QStringLiteral("--check")},
                                          out, err),
              TerminalCommands::kUnreachable);
    // A server nobody listens on: the monitoring file says the database is down.
    DatabaseSettings nowhere;
    nowhere.kind = DatabaseSettings::Kind::PostgreSql;
    nowhere.server = QStringLiteral("127.0.0.1");
    nowhere.port = 9; // discard: nothing answers PostgreSQL there
    nowhere.user = QStringLiteral("nobody");
    nowhere.database = QStringLiteral("PAYROLL");
    // With TLS off, the failure is that of the connection itself and does not depend on
    // certificates.
    nowhere.tls = DatabaseSettings::Tls::Off;
    const QString file = dir.filePath(QStringLiteral("dtr.prom"));
    EXPECT_EQ(TerminalCommands::runOnServer(nowhere, QStringLiteral("desk-01"),
                                            {QStringLiteral("terminals"), QStringLiteral("status"), QStringLiteral("--check"),
                                             QStringLiteral("--format"), QStringLiteral("prometheus"),
                                             QStringLiteral("--output"), file},
                                            out, err),
              TerminalCommands::kUnreachable);
    err.flush();
    EXPECT_TRUE(errText.contains(QLatin1String("cannot be reached"))) << errText.toStdString();
    QFile written(file);
    // The file has to be written even though the command fails; otherwise a monitoring system
    // would go on reading the last good values or find nothing at all.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("dtr_terminals_database_up 0\n"));
}

} // namespace

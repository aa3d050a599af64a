// The kiosk's server connection (as the kiosk opens it) through what a site's server goes
// through in months: a restart, a session ended by an administrator, a connection that drops
// while a save is under way, a server process that stops answering, a transaction-mode pooler.
// Each on a private PostgreSQL server (the shared one must not be disturbed).
#include "database/ControlCode.h"
#include "database/DatabaseOpener.h"
#include "database/ReconnectingSession.h"
#include "database/server/DeadlineSession.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerHostList.h"
#include "database/server/ServerSchema.h"
#include "support/TestServers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kHost = QStringLiteral("kiosk-recovery");
const QString kSave = QStringLiteral("proc_TIMEKEEPING_SaveHandPunch");
const QString kLastPunch = QStringLiteral("proc_TIMEKEEPING_GetEmployeeLastHandPunch");

QStringList punch(int minute)
{
    const QDateTime at = QDateTime(QDate(2026, 4, 6), QTime(7, 0)).addSecs(minute * 60);
    const QString code = minute % 2 ? QStringLiteral("3") : QStringLiteral("1");
    return {QStringLiteral("100"), at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), code, ControlCode::make(code, at),
            QStringLiteral("T01")};
}

// The DatabaseServer setting as a list of servers, each with its own port or the default one.
TEST(ServerHostList, ReadsServersWithAndWithoutPorts)
{
    struct Case
    {
        const char *setting;
        const char *hosts; // "" when refused
        const char *ports;
    };
    const Case cases[] = {
        {"db.example", "db.example", "5432"},
        {"db1:6001, db2", "db1,db2", "6001,5432"},
        {"[::1]:6002,::1", "::1,::1", "6002,5432"},
        {"db1:none", "", ""},
        {"db1:70000", "", ""},
        {"db1,,db2", "", ""},
    };
    for (const Case &c : cases) {
        const auto list = ServerHostList::parse(QString::fromLatin1(c.setting), 5432);
        EXPECT_EQ(list.ok(), *c.hosts != 0) << c.setting;
        if (list.ok()) {
            EXPECT_EQ(list.value.hostsText(), QString::fromLatin1(c.hosts)) << c.setting;
            EXPECT_EQ(list.value.portsText(), QString::fromLatin1(c.ports)) << c.setting;
        }
    }
}

class ServerRecovery : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        DatabaseSettings shared;
        if (!givenTestServer(shared))
            return;
        s_server = new PrivateTestServer;
        if (!s_server->start())
            return;
        const DatabaseSettings &admin = s_server->settings;
        auto postgres = ServerConnection::open(admin, QStringLiteral("postgres"), admin.user, admin.password,
                                               QStringLiteral("setup"));
        if (!postgres.ok() || !postgres.value->executeScript(QStringLiteral("CREATE DATABASE \"PAYROLL\"")).ok())
            return;
        auto payroll = ServerConnection::open(admin, QStringLiteral("PAYROLL"), admin.user, admin.password,
                                              QStringLiteral("setup"));
        s_ready = payroll.ok() && ServerSchema::installNew(*payroll.value, QStringLiteral("test")).ok()
                  && payroll.value->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname) "
                                                         "VALUES ('100', 'Reyes', 'Ana')"), {}).ok();
    }
    static void TearDownTestSuite()
    {
        if (s_server)
            s_server->stop();
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        DatabaseSettings shared;
        if (!givenTestServer(shared))
            GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
        ASSERT_TRUE(s_ready) << "the private server was not set up";
        admin = ServerConnection::open(settings(), QStringLiteral("PAYROLL"), settings().user, settings().password,
                                       QStringLiteral("admin"))
                    .value;
        ASSERT_NE(admin, nullptr);
        ASSERT_TRUE(admin->query(QStringLiteral("DELETE FROM tbcHandPunch"), {}).ok());
    }

    static const DatabaseSettings &settings() { return s_server->settings; }

    // The kiosk's connection, opened as the kiosk opens it.
    std::unique_ptr<DbSession> kiosk(const QString &host = kHost, int port = 0)
    {
        DatabaseSettings target = settings();
        if (port) {
            // The pooler: no TLS towards its clients here, and none has channel binding.
            target.port = port;
            target.tls = DatabaseSettings::Tls::Off;
        }
        DatabaseOpener opener(target, host);
        auto opened = opener.open(target.server, target.user, QStringLiteral("PAYROLL"), target.password);
        EXPECT_TRUE(opened.ok()) << opened.status.description().toStdString();
        return std::move(opened.value);
    }

    int stored()
    {
        return admin->query(QStringLiteral("SELECT count(*) FROM tbcHandPunch"), {}).value.value(0, 0).toInt();
    }

    // The server process of the session, as the session itself reports it.
    static int backendOf(DbSession &session)
    {
        return session.query(QStringLiteral("SELECT pg_backend_pid()"), {}).value.value(0, 0).toInt();
    }

    static inline PrivateTestServer *s_server = nullptr;
    static inline bool s_ready = false;
    std::unique_ptr<ServerConnection> admin;
};

// A restart and a session ended by an administrator: the access that finds the connection
// gone fails as before; the access after opens a fresh one and works.
TEST_F(ServerRecovery, ReconnectsAfterRestartAndEndedSession)
{
    std::unique_ptr<DbSession> session = kiosk();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->executeProcedure(kSave, punch(0)).ok());

    admin.reset();
    ASSERT_TRUE(s_server->restart());
    EXPECT_FALSE(session->callProcedure(kLastPunch, {QStringLiteral("100")}).ok()) << "the old session is gone";
    ASSERT_TRUE(session->executeProcedure(kSave, punch(1)).ok()) << "no fresh connection after the restart";
    SetUp();

    const int backend = backendOf(*session);
    ASSERT_GT(backend, 0);
    ASSERT_TRUE(admin->query(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend}).ok());
    EXPECT_FALSE(session->callProcedure(kLastPunch, {QStringLiteral("100")}).ok());
    ASSERT_TRUE(session->executeProcedure(kSave, punch(2)).ok()) << "no fresh connection after the session ended";
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(static_cast<ReconnectingSession *>(session.get())->reconnections(), 2);
}

// The connection drops after the save was sent (it waits on a lock when the session is ended):
// reported as a failure, never repeated, nothing stored; the employee's next punch is stored once.
TEST_F(ServerRecovery, SaveWhoseConnectionDropsIsAFailureStoredOnce)
{
    std::unique_ptr<DbSession> session = kiosk();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->callProcedure(kLastPunch, {QStringLiteral("100")}).ok());
    const int backend = backendOf(*session);
    ASSERT_GT(backend, 0);
    ASSERT_TRUE(admin->executeScript(QStringLiteral("BEGIN")).ok());
    ASSERT_TRUE(admin->executeScript(QStringLiteral("LOCK TABLE tbcHandPunch IN ACCESS EXCLUSIVE MODE")).ok());

    DbStatus saved;
    std::thread kioskSaves([&] { saved = session->executeProcedure(kSave, punch(0)); });
    auto ender = ServerConnection::open(settings(), QStringLiteral("PAYROLL"), settings().user, settings().password,
                                        QStringLiteral("ender"));
    ASSERT_TRUE(ender.ok());
    QElapsedTimer waiting;
    waiting.start();
    bool waitingOnLock = false;
    while (!waitingOnLock && waiting.elapsed() < 10000) {
        waitingOnLock = ender.value->query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? "
                                                          "AND wait_event_type = 'Lock'"), {backend})
                            .value.value(0, 0).toInt() == 1;
        QThread::msleep(20);
    }
    ASSERT_TRUE(waitingOnLock) << "the save never reached the server";
    ASSERT_TRUE(ender.value->query(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend}).ok());
    kioskSaves.join();
    ASSERT_TRUE(admin->executeScript(QStringLiteral("ROLLBACK")).ok());

    EXPECT_FALSE(saved.ok()) << "a save whose outcome is unknown was reported as saved";
    EXPECT_EQ(stored(), 0);
    ASSERT_TRUE(session->executeProcedure(kSave, punch(1)).ok());
    EXPECT_EQ(stored(), 1);
}

// The session ends between a transaction's last statement and its commit: the commit fails, and
// it is the next access, not the one after it, that opens a fresh connection.
TEST_F(ServerRecovery, CommitThatFindsTheSessionEndedReconnectsAtTheNextAccess)
{
    std::unique_ptr<DbSession> session = kiosk();
    ASSERT_NE(session, nullptr);
    const int backend = backendOf(*session);
    ASSERT_GT(backend, 0);
    bool ended = false;
    const DbStatus committed = session->inTransaction([&] {
        const DbStatus saved = session->executeProcedure(kSave, punch(0));
        if (!saved.ok())
            return saved;
        // The work runs on the session's own thread: the session is ended from a connection of that thread.
        auto ender = ServerConnection::open(settings(), QStringLiteral("PAYROLL"), settings().user,
                                            settings().password, QStringLiteral("ender"));
        if (!ender.ok())
            return ender.status;
        ended = ender.value->query(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend}).value.value(0, 0).toBool();
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < 10000
               && ender.value->query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {backend})
                          .value.value(0, 0).toInt() != 0)
            QThread::msleep(20);
        return DbStatus::success();
    });
    ASSERT_TRUE(ended);
    EXPECT_FALSE(committed.ok()) << "a commit on an ended session was reported as done";
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(session->executeProcedure(kSave, punch(1)).ok()) << "the next access kept the ended session";
    EXPECT_EQ(stored(), 1);
}

// A server process that stops answering (SIGSTOP): the call fails within its deadline, and the
// next access opens a fresh session that works while the stopped one still hangs.
TEST_F(ServerRecovery, StalledServerFailsWithinTheDeadline)
{
    const DatabaseSettings target = settings();
    const QString host = QStringLiteral("kiosk-stalled");
    ReconnectingSession::Opener opener = [target, host]() -> DbResult<std::unique_ptr<DbSession>> {
        auto opened = DeadlineSession::open(
            [=]() -> DbResult<std::unique_ptr<DbSession>> {
                auto c = ServerConnection::open(target, QStringLiteral("PAYROLL"), target.user, target.password, host);
                if (!c.ok())
                    return DbResult<std::unique_ptr<DbSession>>::failure(c.status.description());
                return {std::move(c.value), DbStatus::success()};
            },
            12000, 3000);
        if (!opened.ok())
            return DbResult<std::unique_ptr<DbSession>>::failure(opened.status.description());
        return {std::move(opened.value), DbStatus::success()};
    };
    auto first = opener();
    ASSERT_TRUE(first.ok()) << first.status.description().toStdString();
    ReconnectingSession session(std::move(first.value), opener);
    ASSERT_TRUE(session.callProcedure(kLastPunch, {QStringLiteral("100")}).ok());

    const int backend = backendOf(session);
    ASSERT_GT(backend, 0);
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    const DbStatus stalled = session.executeProcedure(kSave, punch(0));
    const qint64 waited = clock.elapsed();
    EXPECT_FALSE(stalled.ok());
    EXPECT_GE(waited, 2900);
    EXPECT_LT(waited, 4500) << "the call waited past its deadline";
    EXPECT_TRUE(session.executeProcedure(kSave, punch(1)).ok()) << "no fresh session while the old one hangs";
    ::kill(backend, SIGCONT);
    // The stalled call now ends on its own thread, which closes that connection: let it.
    QThread::msleep(1000);
    EXPECT_GE(stored(), 1);
    EXPECT_LE(stored(), 2) << "a punch was stored twice";
}

// The whole server stops answering (its processes stopped, as a frozen machine would): the access
// that finds it stalled fails at its deadline and the sign-on after it fails, but then every
// access fails at once while the sign-on is tried again in the background, and once the server
// answers again the session works without a restart.
TEST_F(ServerRecovery, StalledServerFailsLaterAccessesAtOnceAndComesBack)
{
    const DatabaseSettings target = settings();
    const QString host = QStringLiteral("kiosk-frozen");
    ServerConnection::Timeouts timeouts;
    timeouts.loginSeconds = 2;
    timeouts.querySeconds = 3;
    ReconnectingSession::Opener opener = [target, host, timeouts]() -> DbResult<std::unique_ptr<DbSession>> {
        auto opened = DeadlineSession::open(
            [=]() -> DbResult<std::unique_ptr<DbSession>> {
                auto c = ServerConnection::open(target, QStringLiteral("PAYROLL"), target.user, target.password, host,
                                                timeouts);
                if (!c.ok())
                    return DbResult<std::unique_ptr<DbSession>>::failure(c.status.description());
                return {std::move(c.value), DbStatus::success()};
            },
            4000, 3000);
        if (!opened.ok())
            return DbResult<std::unique_ptr<DbSession>>::failure(opened.status.description());
        return {std::move(opened.value), DbStatus::success()};
    };
    auto first = opener();
    ASSERT_TRUE(first.ok()) << first.status.description().toStdString();
    ReconnectingSession session(std::move(first.value), opener, 500, 500);
    ASSERT_TRUE(session.callProcedure(kLastPunch, {QStringLiteral("100")}).ok());

    const int backend = backendOf(session);
    ASSERT_GT(backend, 0);
    QFile pidFile(s_server->datadir + QStringLiteral("/postmaster.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const int postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
    ASSERT_GT(postmaster, 0);
    ASSERT_EQ(::kill(postmaster, SIGSTOP), 0);
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    struct Resume
    {
        int postmaster, backend;
        ~Resume()
        {
            ::kill(postmaster, SIGCONT);
            ::kill(backend, SIGCONT);
        }
    } resume{postmaster, backend};

    EXPECT_FALSE(session.callProcedure(kLastPunch, {QStringLiteral("100")}).ok()) << "the stalled call";
    EXPECT_FALSE(session.callProcedure(kLastPunch, {QStringLiteral("100")}).ok()) << "the first sign-on";
    // Over two sign-on attempts and their pauses: each access fails at once (a sign-on takes 2 s here).
    QElapsedTimer span;
    span.start();
    int accesses = 0;
    while (span.elapsed() < 6000) {
        QElapsedTimer access;
        access.start();
        const DbResult<DbRecordSet> result = session.callProcedure(kLastPunch, {QStringLiteral("100")});
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.status.description().isEmpty());
        EXPECT_LT(access.elapsed(), 1000) << "an access waited for a sign-on after one had failed";
        ++accesses;
        QThread::msleep(300);
    }
    EXPECT_GE(accesses, 10);

    ::kill(postmaster, SIGCONT);
    ::kill(backend, SIGCONT);
    QElapsedTimer back;
    back.start();
    bool works = false;
    while (!works && back.elapsed() < 20000) {
        works = session.callProcedure(kLastPunch, {QStringLiteral("100")}).ok();
        if (!works)
            QThread::msleep(200);
    }
    EXPECT_TRUE(works) << "the session did not come back once the server answered";
    EXPECT_GE(session.reconnections(), 1);
}

// Through PgBouncer in transaction mode with one server connection for all clients: each
// kiosk is still recognised as its own terminal, a host name over 63 bytes too, and no kiosk's
// name stays in the server session for the next client.
TEST_F(ServerRecovery, TerminalsRecognisedThroughTransactionPooler)
{
    const QString longName = QStringLiteral("kiosk-") + QString(70, QLatin1Char('x')) + QStringLiteral(".Site.Example");
    const QString shortName = QStringLiteral("Kiosk-Lobby");
    ASSERT_TRUE(admin->query(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'LONG'), (?, 'LOBBY')"),
                             {longName.toLower(), shortName.toLower()}).ok());

    QProcess bouncer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DTR_TEST_PG_HOST"), settings().server);
    environment.insert(QStringLiteral("DTR_TEST_PG_PORT"), QString::number(settings().port));
    environment.insert(QStringLiteral("DTR_TEST_PG_USER"), settings().user);
    environment.insert(QStringLiteral("DTR_TEST_PG_PASSWORD"), settings().password);
    environment.insert(QStringLiteral("DTR_PGBOUNCER_POOL_SIZE"), QStringLiteral("1"));
    bouncer.setProcessEnvironment(environment);
    bouncer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bouncer.start(QStringLiteral(DTR_WITH_PGBOUNCER),
                  {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo $DTR_TEST_PGBOUNCER_PORT; read stop")});
    ASSERT_TRUE(bouncer.waitForReadyRead(30000)) << "PgBouncer did not start (package pgbouncer)";
    const int port = QString::fromUtf8(bouncer.readLine()).trimmed().toInt();
    ASSERT_GT(port, 0);

    {
        std::unique_ptr<DbSession> longKiosk = kiosk(longName, port);
        std::unique_ptr<DbSession> shortKiosk = kiosk(shortName, port);
        ASSERT_TRUE(longKiosk && shortKiosk);
        const QString search = QStringLiteral("proc_TIMEKEEPING_Search_ComputerName");
        for (int round = 0; round < 3; ++round) {
            const auto asLong = longKiosk->callAsThisComputer(search, {}, true);
            const auto asShort = shortKiosk->callAsThisComputer(search, {}, true);
            ASSERT_TRUE(asLong.ok() && asShort.ok()) << asLong.status.description().toStdString();
            ASSERT_EQ(asLong.value.rowCount(), 1) << "the long host name was not recognised";
            ASSERT_EQ(asShort.value.rowCount(), 1);
            EXPECT_EQ(asLong.value.value(0, QStringLiteral("SaveAs")).toString(), QStringLiteral("LONG"));
            EXPECT_EQ(asShort.value.value(0, QStringLiteral("SaveAs")).toString(), QStringLiteral("LOBBY"));
            // The name was the call's alone: the one server session does not keep it for the next client.
            const auto plain = longKiosk->callProcedure(search, {});
            ASSERT_TRUE(plain.ok());
            EXPECT_EQ(plain.value.rowCount(), 0) << "the other kiosk's name stayed in the server session";
        }
    }
    bouncer.closeWriteChannel();
    EXPECT_TRUE(bouncer.waitForFinished(30000));
    ASSERT_TRUE(admin->query(QStringLiteral("DELETE FROM tbcTerminal"), {}).ok());
}

// A primary and its streaming standby (commits acknowledged once the standby has them): the
// primary crashes, the standby is promoted, and the kiosk's next access after the failed one
// finds the new primary through the server list; nothing acknowledged is missing there.
TEST(ServerFailover, NextAccessFindsThePromotedStandby)
{
    DatabaseSettings shared;
    if (!givenTestServer(shared))
        GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
    QProcess servers;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DTR_PG_EXTRA_OPTIONS"), QStringLiteral("-c synchronous_standby_names=dtr_standby"));
    servers.setProcessEnvironment(environment);
    servers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servers.start(QStringLiteral(DTR_WITH_POSTGRES),
                  {QStringLiteral(DTR_WITH_STANDBY), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("echo \"$DTR_TEST_PG_PORT $DTR_TEST_PG_PASSWORD $DTR_TEST_PG_BINDIR $DTR_TEST_PG_DATADIR "
                                  "$DTR_TEST_PG_STANDBY_PORT $DTR_TEST_PG_STANDBY_DATADIR $DTR_TEST_PG_CAFILE\"; read stop")});
    ASSERT_TRUE(servers.waitForReadyRead(120000)) << "the primary and standby did not start";
    const QStringList line = QString::fromUtf8(servers.readLine()).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(line.size(), 7);
    DatabaseSettings primary;
    primary.kind = DatabaseSettings::Kind::PostgreSql;
    primary.server = QStringLiteral("127.0.0.1");
    primary.port = line.at(0).toInt();
    primary.user = QStringLiteral("postgres");
    primary.password = line.at(1);
    primary.caFile = line.at(6);
    auto pgCtl = [&](const QString &dataDir, const QStringList &what) {
        QStringList command{line.at(2) + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDir, QStringLiteral("-w")};
        command += what;
        if (::geteuid() == 0)
            command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--")} + command;
        QProcess process;
        process.start(command.takeFirst(), command);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    {
        auto postgres = ServerConnection::open(primary, QStringLiteral("postgres"), primary.user, primary.password,
                                               QStringLiteral("setup"));
        ASSERT_TRUE(postgres.ok()) << postgres.status.description().toStdString();
        ASSERT_TRUE(postgres.value->executeScript(QStringLiteral("CREATE DATABASE \"PAYROLL\"")).ok());
        auto payroll = ServerConnection::open(primary, QStringLiteral("PAYROLL"), primary.user, primary.password,
                                              QStringLiteral("setup"));
        ASSERT_TRUE(payroll.ok());
        ASSERT_TRUE(ServerSchema::installNew(*payroll.value, QStringLiteral("test")).ok());
        ASSERT_TRUE(payroll.value->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname) "
                                                        "VALUES ('100', 'Reyes', 'Ana')"), {}).ok());
    }

    DatabaseSettings both = primary;
    both.server = QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(line.at(0), line.at(4));
    DatabaseOpener opener(both, kHost);
    auto opened = opener.open(both.server, both.user, QStringLiteral("PAYROLL"), both.password);
    ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
    DbSession &kiosk = *opened.value;
    ASSERT_TRUE(kiosk.executeProcedure(kSave, punch(0)).ok());

    ASSERT_TRUE(pgCtl(line.at(3), {QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")}));
    EXPECT_FALSE(kiosk.executeProcedure(kSave, punch(1)).ok()) << "saved on a crashed primary";
    ASSERT_TRUE(pgCtl(line.at(5), {QStringLiteral("promote")}));
    QThread::msleep(1100); // past the pause after a failed reopening, if the access above made one
    const DbStatus afterFailover = kiosk.executeProcedure(kSave, punch(2));
    ASSERT_TRUE(afterFailover.ok()) << "the promoted standby was not found: " << afterFailover.description().toStdString();

    DatabaseSettings promoted = primary;
    promoted.port = line.at(4).toInt();
    auto check = ServerConnection::open(promoted, QStringLiteral("PAYROLL"), promoted.user, promoted.password,
                                        QStringLiteral("check"));
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.value->query(QStringLiteral("SELECT count(*) FROM tbcHandPunch"), {}).value.value(0, 0).toInt(), 2);
    check.value.reset();
    opened.value.reset();
    servers.closeWriteChannel();
    EXPECT_TRUE(servers.waitForFinished(60000));
}

} // namespace

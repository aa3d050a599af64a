// Encryption and the password on the wire: what each DatabaseTls mode asks of
// the drivers, a verified connection to the test server (wrong authority, wrong
// name, plain-text server refused), and fake servers that ask for a cleartext
// password and must receive nothing.
#include "database/server/OdbcConnectionString.h"
#include "database/server/ServerConnection.h"
#include "support/TestServers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Doubles as a search marker: the tests look for it in what the fakes received and in error texts,
// so it must be a string that no driver message would hold by chance.
const QString kPassword = QStringLiteral("s3cret-not-for-fakes");

// Nothing is opened here: the connection string is built and searched for fragments, so the order
// of its settings is left free.
TEST(OdbcConnectionStringTls, EachModeAsksTheDriverForItsProtection)
{
    using Tls = DatabaseSettings::Tls;
    using Kind = DatabaseSettings::Kind;
    struct Case
    {
        // Printed with a failure, because the cases share one set of checks and a line number
        // alone would not tell them apart.
        const char *what;
        Kind kind;
        Tls tls;
        QString caFile;
        // Fragments the built string must hold and must not hold. The second list catches an
        // option that leaks into a mode it does not belong to.
        QStringList present, absent;
    };
    // The first path reads /etc/dtr/o'brien\ca.pem once C++ has taken its own escapes. libpq reads
    // a quoted value with backslash escapes, so the quote and the backslash each gain one:
    // o\'brien\\ca.pem. The require case sets a CA file and still expects no sslrootcert, since
    // libpq would check the certificate against that file even in require mode.
    const Case cases[] = {
        {"postgresql verify", Kind::PostgreSql, Tls::Verify, QStringLiteral("/etc/dtr/o'brien\\ca.pem"),
         {"SSLMode=verify-full;", "channel_binding=require", "sslrootcert='/etc/dtr/o\\'brien\\\\ca.pem'"}, {}},
        {"postgresql verify, libpq's root certificate", Kind::PostgreSql, Tls::Verify, QString(),
         {"SSLMode=verify-full;", "channel_binding=require"}, {"sslrootcert"}},
        {"postgresql require", Kind::PostgreSql, Tls::Require, QStringLiteral("/etc/dtr/ca.pem"),
         {"SSLMode=require;", "channel_binding=require"}, {"sslrootcert"}},
        {"postgresql off", Kind::PostgreSql, Tls::Off, QString(), {"SSLMode=disable;"}, {"channel_binding"}},
        {"sqlserver verify", Kind::SqlServer, Tls::Verify, QString(), {"Encryption={require};"}, {}},
        {"sqlserver require", Kind::SqlServer, Tls::Require, QString(), {"Encryption={require};"}, {}},
        {"sqlserver off", Kind::SqlServer, Tls::Off, QString(), {}, {"Encryption"}},
    };
    for (const Case &c : cases) {
        DatabaseSettings settings;
        settings.kind = c.kind;
        settings.server = QStringLiteral("db.example");
        settings.tls = c.tls;
        settings.caFile = c.caFile;
        const auto built = OdbcConnectionString::build(settings, QStringLiteral("PAYROLL"), QStringLiteral("clerk"),
                                                       kPassword, QStringLiteral("kiosk-01"));
        // Stops the test on a failed build, since the value searched below means nothing without
        // success.
        ASSERT_TRUE(built.ok()) << c.what << ": " << built.status.description().toStdString();
        for (const QString &text : c.present)
            EXPECT_TRUE(built.value.contains(text)) << c.what << " lacks " << text.toStdString();
        for (const QString &text : c.absent)
            EXPECT_FALSE(built.value.contains(text)) << c.what << " has " << text.toStdString();
    }

    // A closing brace ends a braced ODBC value, so a path holding one could turn the text after it
    // into a setting of its own, here one that switches encryption off. The build has to fail
    // instead.
    DatabaseSettings hostile;
    hostile.kind = Kind::PostgreSql;
    hostile.server = QStringLiteral("db.example");
    hostile.caFile = QStringLiteral("/tmp/ca} sslmode=disable");
    const auto refused = OdbcConnectionString::build(hostile, QStringLiteral("PAYROLL"), QStringLiteral("clerk"),
                                                     kPassword, QStringLiteral("kiosk-01"));
    ASSERT_FALSE(refused.ok());
    // The message must name the setting, so that whoever configured the kiosk knows which entry to
    // change.
    EXPECT_TRUE(refused.status.description().contains(QLatin1String("DatabaseCaFile")));
}

// A fake_pg_server.py process: asks every client for a cleartext password and keeps what comes back.
class CleartextServer
{
public:
    // tls: accept TLS with the test server's certificate (it then passes verification).
    bool start(bool tls)
    {
        // False means that the fake cannot run on this machine; the callers turn it into a skip,
        // not a failure.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            return false;
        QStringList arguments{QStringLiteral(DTR_FAKE_PG_SERVER), m_dir.filePath(QStringLiteral("received"))};
        if (tls)
            arguments << qEnvironmentVariable("DTR_TEST_PG_CERTFILE") << qEnvironmentVariable("DTR_TEST_PG_KEYFILE");
        // Python's error output goes straight to the test's own, which keeps it out of the
        // standard output from which the port is read.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), arguments);
        // The fake's first output line is its port, so waiting for it also waits until the script
        // has got that far. Ten seconds without output count as a failed start.
        if (!m_process.waitForReadyRead(10000))
            return false;
        // toInt gives 0 for a line that is no number, which the check below reports as a failed
        // start.
        port = m_process.readLine().trimmed().toInt();
        return port > 0;
    }
    // Closing standard input tells the script to finish. One that is still running after five
    // seconds is killed, so a hung fake cannot outlive the test.
    ~CleartextServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    // A file that cannot be opened yields the word "unreadable" and not an empty array. Otherwise
    // a missing file would look just like a fake that received nothing, and the tests would pass
    // without proof.
    QByteArray received()
    {
        QFile file(m_dir.filePath(QStringLiteral("received")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    int port = 0;

private:
    // Declared before the process and so destroyed after it: the folder outlasts the script that
    // writes into it.
    QTemporaryDir m_dir;
    QProcess m_process;
};

// The CA file is filled in whatever the mode, and is empty when the variable is unset. The address
// is numeric, so no name lookup takes part.
DatabaseSettings loopback(int port, DatabaseSettings::Tls tls)
{
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::PostgreSql;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.tls = tls;
    settings.caFile = qEnvironmentVariable("DTR_TEST_PG_CAFILE");
    return settings;
}

// Connects to the postgres database, which a PostgreSQL server normally has, so no payroll tables
// are needed. The short timeouts keep a server that never answers from holding up the run.
DbResult<std::unique_ptr<ServerConnection>> openAs(const DatabaseSettings &settings, const QString &user,
                                                   const QString &password)
{
    return ServerConnection::open(settings, QStringLiteral("postgres"), user, password, QStringLiteral("kiosk-01"),
                                  ServerConnection::Timeouts{5, 5});
}

TEST(ServerTls, ACleartextPasswordRequestGetsNothingInAnyMode)
{
    struct Case
    {
        const char *what;
        DatabaseSettings::Tls tls;
        // Whether the fake is started with a certificate and key; without them it declines TLS.
        bool fakeSpeaksTls;
    };
    // The first case is the strictest: the connection is encrypted and the certificate passes
    // verification, yet a request for the password in clear must still be turned down.
    const Case cases[] = {
        {"verify, the fake holding a valid certificate", DatabaseSettings::Tls::Verify, true},
        {"require", DatabaseSettings::Tls::Require, true},
        {"off", DatabaseSettings::Tls::Off, false},
        {"verify, the fake declining TLS", DatabaseSettings::Tls::Verify, false},
    };
    for (const Case &c : cases) {
        if (c.fakeSpeaksTls && qEnvironmentVariable("DTR_TEST_PG_CERTFILE").isEmpty())
            continue; // the certificate comes from scripts/with-postgres
        // A new fake for each case, so bytes received in one case cannot be counted in the next.
        CleartextServer fake;
        // GTEST_SKIP leaves the whole test, not just this round of the loop.
        if (!fake.start(c.fakeSpeaksTls))
            GTEST_SKIP() << "python3 is missing or the fake server did not start";
        const auto opened = openAs(loopback(fake.port, c.tls), QStringLiteral("clerk"), kPassword);
        EXPECT_FALSE(opened.ok()) << c.what;
        const QString why = opened.status.description();
        EXPECT_FALSE(why.contains(kPassword)) << c.what;
        // With TLS declined in verify mode the attempt ends before a password is asked for, so its
        // error has another wording. The other three cases get as far as the request and must say
        // that the password was not sent.
        if (c.fakeSpeaksTls || c.tls == DatabaseSettings::Tls::Off) {
            EXPECT_TRUE(why.contains(QLatin1String("not sent"))) << c.what << ": " << why.toStdString();
        }
        const QByteArray received = fake.received();
        EXPECT_FALSE(received.contains(kPassword.toUtf8())) << c.what;
        // Stricter than the check above: it would also catch the password in a changed form, or
        // any other answer to the request.
        EXPECT_TRUE(received.isEmpty()) << c.what << ": the fake received " << received.size() << " bytes";
    }

    // Several servers given as host:port, the first one down: each that answers is asked.
    CleartextServer fake;
    if (!fake.start(false))
        GTEST_SKIP() << "python3 is missing or the fake server did not start";
    // Port 0 is a filler here, because the hosts in the list below carry their own ports.
    DatabaseSettings list = loopback(0, DatabaseSettings::Tls::Off);
    list.server = QStringLiteral("127.0.0.1:1,127.0.0.1:%1").arg(fake.port);
    const auto opened = openAs(list, QStringLiteral("clerk"), kPassword);
    EXPECT_FALSE(opened.ok());
    // A refused connection alone would not give this text, so it also shows that the second server
    // was reached.
    EXPECT_TRUE(opened.status.description().contains(QLatin1String("not sent"))) << opened.status.description().toStdString();
    EXPECT_TRUE(fake.received().isEmpty());
}

// A macro and not a function, because GTEST_SKIP has to return from the test body itself. It also
// declares the settings variable under the name it is given.
#define REQUIRE_TLS_SERVER(settings)                                                                                   \
    DatabaseSettings settings;                                                                                          \
    if (!givenTestServer(settings) || qEnvironmentVariable("DTR_TEST_PG_CAFILE").isEmpty())                             \
    GTEST_SKIP() << "no PostgreSQL server with TLS given (scripts/with-postgres)"

TEST(ServerTls, AVerifiedConnectionIsEncryptedAndAWrongAuthorityOrNameIsRefused)
{
    REQUIRE_TLS_SERVER(server);
    DatabaseSettings verified = loopback(server.port, DatabaseSettings::Tls::Verify);
    auto opened = openAs(verified, server.user, server.password);
    ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
    // Asks the server about its own end of this very session, so the answer does not rest on what
    // the client believes. The cast to text gives the word true rather than a driver's form of a
    // boolean.
    const auto ssl = opened.value->query(
        QStringLiteral("SELECT ssl::text AS ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), {});
    ASSERT_TRUE(ssl.ok()) << ssl.status.description().toStdString();
    EXPECT_EQ(ssl.value.value(0, 0).toString(), QStringLiteral("true"));
    opened.value.reset();

    struct Case
    {
        const char *what;
        // The last field is text that the error must contain, so that a refusal for some unrelated
        // reason does not pass.
        QString server, caFile, named;
    };
    // Each case departs from the settings that have just worked in one respect, the authority, the
    // name or the file, so that one change must be the cause of the refusal.
    const Case refused[] = {
        {"an authority that did not sign the certificate", "127.0.0.1", qEnvironmentVariable("DTR_TEST_PG_CERTFILE"),
         "certificate"},
        {"a name the certificate does not hold", "localhost", qEnvironmentVariable("DTR_TEST_PG_CAFILE"), "localhost"},
        {"a CA file that does not exist", "127.0.0.1", "/nonexistent/ca.pem", "/nonexistent/ca.pem"},
    };
    for (const Case &c : refused) {
        DatabaseSettings s = verified;
        s.server = c.server;
        s.caFile = c.caFile;
        const auto result = openAs(s, server.user, server.password);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(result.status.description().contains(c.named))
            << c.what << ": " << result.status.description().toStdString();
        EXPECT_FALSE(result.status.description().contains(server.password)) << c.what;
    }

    // The test server takes TLS only; switched off, the kiosk is refused rather than sending in clear.
    EXPECT_FALSE(openAs(loopback(server.port, DatabaseSettings::Tls::Off), server.user, server.password).ok());
}

} // namespace

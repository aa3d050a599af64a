// The ODBC server backend: the connection string against hostile settings,
// real sign-ons with hostile passwords, the statement timeout and a server
// that stops under a running client. The parts that need a server run when
// one is given (scripts/with-postgres).
#include "database/ConnectionRule.h"
#include "database/ControlCode.h"
#include "database/server/OdbcConnectionString.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "support/TestServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <map>

namespace {

// Reads a connection string by the ODBC rules: KEY=value; a value may be braced, "}}" inside is one "}".
std::map<QString, QString> parseOdbc(const QString &text, bool *wellFormed)
{
    // Reads the string back independently of the code that built it, so the tests compare the
    // values a driver would receive, not how they were escaped.
    std::map<QString, QString> pairs;
    *wellFormed = true;
    // At the top of each turn this stands at the start of a keyword.
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        if (equals < 0) {
            *wellFormed = false;
            break;
        }
        // Keywords do not depend on case, so pwd and PWD must meet under one key for the check on
        // repeats below.
        const QString key = text.mid(i, equals - i).toUpper();
        QString value;
        i = equals + 1;
        if (i < text.size() && text.at(i) == QLatin1Char('{')) {
            ++i;
            for (;;) {
                // The text ended inside the braces. The pairs read so far are returned without
                // this one.
                if (i >= text.size()) {
                    *wellFormed = false;
                    return pairs;
                }
                if (text.at(i) == QLatin1Char('}')) {
                    // A doubled brace belongs to the value and a single one ends it: {PAY}}ROLL}
                    // reads as PAY}ROLL.
                    if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // After the closing brace only a semicolon or the end may follow. Anything else means
            // that a brace inside the value was not doubled and ended it too early.
            if (i < text.size() && text.at(i) != QLatin1Char(';'))
                *wellFormed = false;
            // Steps over the semicolon. At the end of the text this goes one past the size, which
            // the loop condition allows for.
            ++i;
        } else {
            // A value without braces runs to the next semicolon, or to the end of the text if
            // there is none.
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? text.size() : end + 1;
        }
        if (pairs.count(key))
            *wellFormed = false; // a keyword given twice: something was injected
        pairs[key] = value;
    }
    return pairs;
}

// Holds what could end a value early or start a new pair: semicolons, quotes, an equals sign, and
// braces both in the middle and at the end. In braces the last part has to read UID=sa}}}}}, four
// for the two braces of the value and one to close. If the first brace were not doubled, the value
// would stop at p;w.
const QString kHostile = QStringLiteral("p;w}d'\"{x=y;UID=sa}}");

TEST(OdbcConnectionString, FreeTdsCarriesEveryHostileValueIntact)
{
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::SqlServer;
    // Each value set here or passed to build() contains a brace or a semicolon, so escaping only
    // the password would not pass.
    settings.server = QStringLiteral("db;DATABASE=master");
    settings.tdsVersion = QStringLiteral("7.4}");
    const auto built = OdbcConnectionString::build(settings, QStringLiteral("PAY}ROLL"), QStringLiteral("clerk;PWD=x"),
                                                   kHostile, QStringLiteral("kiosk{01}"));
    ASSERT_TRUE(built.ok()) << built.status.description().toStdString();
    EXPECT_TRUE(built.value.endsWith(QLatin1Char(';')));
    bool wellFormed = false;
    const auto pairs = parseOdbc(built.value, &wellFormed);
    EXPECT_TRUE(wellFormed) << built.value.toStdString();
    // The whole map is compared, so an extra keyword fails as well as a wrong value. No port was
    // set, so 1433 is the default expected for SQL Server, and the client name appears under both
    // WSID and APP.
    const std::map<QString, QString> expected = {
        {"DRIVER", "FreeTDS"},        {"SERVER", "db;DATABASE=master"}, {"PORT", "1433"},
        {"DATABASE", "PAY}ROLL"},     {"UID", "clerk;PWD=x"},           {"PWD", kHostile},
        {"TDS_VERSION", "7.4}"},      {"CLIENTCHARSET", "UTF-8"},       {"WSID", "kiosk{01}"},
        {"APP", "kiosk{01}"},          {"ENCRYPTION", "require"},
    };
    EXPECT_EQ(pairs, expected);
}

TEST(OdbcConnectionString, PostgreSqlBracesThePasswordAndRefusesWhatItCannotCarry)
{
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::PostgreSql;
    settings.server = QStringLiteral("db.example");
    settings.port = 6543;
    const auto built = OdbcConnectionString::build(settings, QStringLiteral("PAYROLL"), QStringLiteral("clerk"),
                                                   kHostile, QStringLiteral("kiosk-01"));
    ASSERT_TRUE(built.ok());
    bool wellFormed = false;
    const auto pairs = parseOdbc(built.value, &wellFormed);
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(pairs.at("PWD"), kHostile);
    EXPECT_EQ(pairs.at("UID"), QStringLiteral("clerk"));
    EXPECT_EQ(pairs.at("PORT"), QStringLiteral("6543"));
    EXPECT_EQ(pairs.at("DRIVER"), QStringLiteral("PostgreSQL Unicode"));

    // One refused input and, in named, the words by which the message must point to the setting at
    // fault.
    struct Case
    {
        const char *what;
        QString server, database, user;
        const char *named;
    };
    // Each row spoils one of the three values and keeps the others plain, so the refusal can be
    // put down to that value. Here such characters are refused, whereas the FreeTDS string above
    // carries them in braces.
    const Case refused[] = {
        {"server with ;", "db;UID=postgres", "PAYROLL", "clerk", "DatabaseServer"},
        {"user with ;", "db", "PAYROLL", "clerk;PWD=x", "DatabaseUser"},
        {"user with }", "db", "PAYROLL", "cl}erk", "DatabaseUser"},
        {"database with {", "db", "{PAY", "clerk", "database name"},
        {"user with blanks at the end", "db", "PAYROLL", "clerk ", "DatabaseUser"},
        {"server with a newline", "db\nx", "PAYROLL", "clerk", "DatabaseServer"},
    };
    for (const Case &c : refused) {
        DatabaseSettings s = settings;
        s.server = c.server;
        const auto result = OdbcConnectionString::build(s, c.database, c.user, kHostile, QStringLiteral("kiosk-01"));
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(result.status.description().contains(QLatin1String(c.named))) << c.what;
        // The password is given in every case, and no message may repeat it, even when another
        // setting is at fault.
        EXPECT_FALSE(result.status.description().contains(kHostile)) << c.what;
    }
    // A C string ends at the null character, so this password could reach the driver as just a. It
    // has to be refused, not cut short.
    const auto nul = OdbcConnectionString::build(settings, QStringLiteral("PAYROLL"), QStringLiteral("clerk"),
                                                 QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("k"));
    EXPECT_FALSE(nul.ok());
}

// A server named by the environment.
struct Server
{
    QString host, user, password;
    // 0 stands for no port, and given() then reports no server.
    int port = 0;
    QString caFile; // "": libpq's default root certificate (the shared test server's)

    // The braces fill the members in the order of declaration, as do the Server values written out
    // in the tests below; a reordering of the members has to be followed in all of them.
    static Server from(const DatabaseSettings &d) { return Server{d.server, d.user, d.password, d.port, d.caFile}; }

    // Fills the caller's Server whatever the answer, so the result has to be checked before using
    // it.
    static bool given(Server *s)
    {
        DatabaseSettings d;
        const bool given = givenTestServer(d);
        *s = from(d);
        return given && s->port > 0;
    }
    // Leaves out user, password and database: open() takes those separately, so one server can be
    // signed on to under different roles.
    DatabaseSettings settings() const
    {
        DatabaseSettings d;
        d.kind = DatabaseSettings::Kind::PostgreSql;
        d.server = host;
        d.port = port;
        d.caFile = caFile;
        return d;
    }
    // The timeouts are in seconds, sign-on first and statement second: {5, 1} allows five for
    // signing on and one for a query.
    DbResult<std::unique_ptr<ServerConnection>> open(const QString &database, const QString &login,
                                                     const QString &secret, ServerConnection::Timeouts t = {}) const
    {
        return ServerConnection::open(settings(), database, login, secret, QStringLiteral("kiosk-01"), t);
    }
};

// Declares the variable in the test itself, and GTEST_SKIP returns from the function it stands in,
// so this must be used directly in a test body. In a helper it would leave only the helper.
#define REQUIRE_SERVER(server)                                                                                          \
    Server server;                                                                                                      \
    if (!Server::given(&server))                                                                                        \
    GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)"

TEST(ServerConnection, HostilePasswordSignsOnAndAWrongOneIsRefusedWithoutShowingIt)
{
    REQUIRE_SERVER(server);
    auto admin = server.open(QStringLiteral("postgres"), server.user, server.password);
    ASSERT_TRUE(admin.ok()) << admin.status.description().toStdString();
    // Roles belong to the whole server, not to one database, so the process id keeps parallel runs
    // from sharing one.
    const QString role = QStringLiteral("dtr_clerk_%1").arg(QCoreApplication::applicationPid());
    admin.value->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    // The role's password is set with a bound value, never pasted.
    ASSERT_TRUE(admin.value->executeScript(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)).ok());
    // ALTER ROLE takes no bound values, so the password first goes into a setting of this session.
    // The false makes it last beyond this statement, and the block below must run on the same
    // connection to read it.
    const auto set = admin.value->query(QStringLiteral("SELECT set_config('dtr.pw', ?, false)"), {kHostile});
    ASSERT_TRUE(set.ok()) << set.status.description().toStdString();
    ASSERT_TRUE(admin.value
                    ->executeScript(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER ROLE %I PASSWORD %L', '%1', "
                                                   "current_setting('dtr.pw')); END $$")
                                        .arg(role))
                    .ok());

    auto signedOn = server.open(QStringLiteral("postgres"), role, kHostile);
    EXPECT_TRUE(signedOn.ok()) << signedOn.status.description().toStdString();
    if (signedOn.ok()) {
        const auto who = signedOn.value->query(QStringLiteral("SELECT current_user AS who"), {});
        EXPECT_EQ(who.value.value(0, 0).toString(), role);
    }
    signedOn.value.reset();

    // The right password with one character added. A server that lets everyone in would pass the
    // sign-on above but fail here. The wrong password contains the right one, so the search in the
    // message below covers both.
    auto refused = server.open(QStringLiteral("postgres"), role, kHostile + QStringLiteral("!"));
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.status.description().isEmpty());
    EXPECT_FALSE(refused.status.description().contains(kHostile));
    admin.value->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
}

TEST(ServerConnection, UnreachableServerFailsWithinTheLoginTimeout)
{
    // Nothing normally listens on port 1, so the connection is refused at once or the two-second
    // limit ends it.
    Server server{QStringLiteral("127.0.0.1"), QStringLiteral("nobody"), QStringLiteral("x"), 1, {}};
    QElapsedTimer timer;
    timer.start();
    auto opened = server.open(QStringLiteral("PAYROLL"), server.user, server.password, {2, 2});
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(opened.status.description().isEmpty());
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(ServerConnection, AServerThatNeverAnswersFailsTheSignOnWithinTheLoginTimeout)
{
    // The kernel completes the connection; nothing ever answers on it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Nothing accepts the connection or replies, so only the sign-on's own time limit can end the
    // wait. This is a different path from the refused port above.
    Server server{QStringLiteral("127.0.0.1"), QStringLiteral("nobody"), QStringLiteral("x"), silent.serverPort(), {}};
    QElapsedTimer timer;
    timer.start();
    auto opened = server.open(QStringLiteral("PAYROLL"), server.user, server.password, {2, 2});
    EXPECT_FALSE(opened.ok());
    EXPECT_LT(timer.elapsed(), 6000) << opened.status.description().toStdString();
}

TEST(ServerConnection, AStatementThatRunsTooLongFailsAtTheQueryTimeout)
{
    REQUIRE_SERVER(server);
    auto session = server.open(QStringLiteral("postgres"), server.user, server.password, {5, 1});
    ASSERT_TRUE(session.ok()) << session.status.description().toStdString();
    QElapsedTimer timer;
    timer.start();
    // The sleep takes 10 seconds and the limit is 1, so an end within 5 can only come from the
    // timeout.
    const auto slept = session.value->query(QStringLiteral("SELECT pg_sleep(10) AS slept"), {});
    EXPECT_FALSE(slept.ok());
    EXPECT_LT(timer.elapsed(), 5000) << slept.status.description().toStdString();
    // The session is still usable afterwards.
    EXPECT_TRUE(session.value->query(QStringLiteral("SELECT 1 AS one"), {}).ok());
}

// A private server, stopped while a client holds a connection to it.
TEST(ServerConnection, ServerStoppedUnderARunningClientGivesErrorsNotAHang)
{
    // Only decides whether tests that need PostgreSQL run at all. The server stopped below is a
    // private one, so other tests keep theirs.
    REQUIRE_SERVER(shared);
    PrivateTestServer serverProcess;
    ASSERT_TRUE(serverProcess.start()) << "the private server did not start";
    const Server server = Server::from(serverProcess.settings);

    {
        // The administrator's session ends with this block, which leaves the client below as the
        // one connection the test holds when the server stops.
        auto admin = server.open(QStringLiteral("postgres"), server.user, server.password);
        ASSERT_TRUE(admin.ok()) << admin.status.description().toStdString();
        ASSERT_TRUE(admin.value->executeScript(QStringLiteral("CREATE DATABASE payroll")).ok());
    }
    auto opened = server.open(QStringLiteral("payroll"), server.user, server.password, {3, 3});
    ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
    ASSERT_TRUE(ServerSchema::installNew(*opened.value, QStringLiteral("test")).ok());
    opened.value->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname) VALUES ('1', 'A', 'B')"), {});
    ConnectionState state;
    // The state takes over the connection and the rule is built on the state, so it is declared
    // before db and outlives it.
    state.DbConnection = std::move(opened.value);
    SqlTimeKeepingDatabase db{ConnectionRule(state)};
    const QDateTime at(QDate(2026, 12, 15), QTime(7, 30));
    const HandPunch punch{QStringLiteral("1"), at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), QStringLiteral("1"),
                          ControlCode::make(QStringLiteral("1"), at), QStringLiteral("T01")};
    // Shows that the connection, the tables and the punch work while the server runs, before the
    // failures below are expected.
    ASSERT_TRUE(db.saveHandPunch(punch).ok());

    ASSERT_TRUE(serverProcess.stop());

    QElapsedTimer timer;
    timer.start();
    const DbStatus saved = db.saveHandPunch(punch);
    EXPECT_FALSE(saved.ok()) << "a punch reported saved on a stopped server";
    EXPECT_FALSE(saved.description().isEmpty());
    // Reads have to report an error as well; an empty result would look like an employee without
    // punches.
    EXPECT_FALSE(db.getEmployeeLogs2(QString(), QStringLiteral("12/01/2026"), QStringLiteral("12/31/2026")).ok());
    EXPECT_FALSE(db.lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("1")).ok());
    EXPECT_FALSE(db.serverDateTime().ok());
    EXPECT_FALSE(db.searchComputerName().ok());
    // Covers all five calls together. If each waited out a limit of 3 seconds they would need 15,
    // so a lost connection has to be noticed sooner than that.
    EXPECT_LT(timer.elapsed(), 10000);
}

} // namespace

// Which database dtr-admin works on: --database, the server options (with their encryption), or
// the settings file every program finds the same way; options given on the command line win.
#include "database/server/ServerConnection.h"
#include "support/TestServers.h"
#include "tools/ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kAdmin = QStringLiteral(DTR_ADMIN_PROGRAM);

// Gives each test a temporary folder for its settings, passwords and databases, and runs dtr-admin
// with an environment that points there, so the settings of the user running the tests play no
// part.
class AdminDatabaseOptionsTest : public ::testing::Test
{
protected:
    // A file of this user's alone (settings and password files must be).
    QString write(const QString &name, const QByteArray &text)
    {
        QFile file(dir.filePath(name));
        // The name may contain folders, as "home/dtr/kiosk.ini" does; they are made first because
        // open() does not create them.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return file.fileName();
    }

    // The user's configuration folder in the temporary folder, no system folder: the package's
    // /etc/dtr/kiosk.ini comes after the user's file, so it never decides here.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // A test that wants a user's settings file writes it to home/dtr/kiosk.ini, below this
        // folder.
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home")));
        e.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("no-system")));
        return e;
    }

    ProgramRun admin(const QStringList &arguments) const { return ProgramRun::of(kAdmin, arguments, environment()); }

    QTemporaryDir dir;
};

// Each case runs a command ending in "init" and then looks at which .db file has appeared: the
// file's name tells which source of settings won.
TEST_F(AdminDatabaseOptionsTest, TheEmbeddedFileOfTheSettingsFileUnlessTheCommandLineNamesOne)
{
    // Present during all the cases, so the cases with --config or --database also show that this
    // file is passed over.
    write(QStringLiteral("home/dtr/kiosk.ini"), "DatabaseFile=" + dir.filePath("from-settings.db").toUtf8() + "\n");
    const QString other = write(QStringLiteral("other.ini"), "DatabaseFile=" + dir.filePath("from-config.db").toUtf8() + "\n");
    const QString badKind = write(QStringLiteral("bad.ini"), "DatabaseKind=oracle\n");
    struct Case
    {
        const char *what;
        QStringList arguments;
        const char *created; // "" when the command must fail
    };
    const Case cases[] = {
        {"--config names the settings file", {"--config", other, "init"}, "from-config.db"},
        {"--database wins over the settings file", {"--database", dir.filePath("from-option.db"), "init"},
         "from-option.db"},
        {"the user's settings file", {"init"}, "from-settings.db"},
        {"a settings file in error", {"--config", badKind, "init"}, ""},
    };
    // Grows with each successful case, because the files of earlier cases stay in the folder:
    // after the second case both from-config.db and from-option.db must be there. A case that must
    // fail adds nothing, so a file it made by mistake would show up as a difference.
    QStringList expected;
    for (const Case &c : cases) {
        const ProgramRun run = admin(c.arguments);
        if (*c.created) {
            EXPECT_TRUE(run.succeeded()) << c.what << ": " << run.err.toStdString();
            expected << QString::fromLatin1(c.created);
        } else {
            EXPECT_EQ(run.exitCode, 1) << c.what;
            // The message has to repeat the bad value, so that the user can find it in the
            // settings file.
            EXPECT_TRUE(run.err.contains(QStringLiteral("oracle"))) << c.what << ": " << run.err.toStdString();
        }
        // Both lists are sorted before they are compared, since the cases create the files in
        // another order than that of their names.
        QStringList made = QDir(dir.path()).entryList({QStringLiteral("*.db")}, QDir::Files);
        made.sort();
        QStringList wanted = expected;
        wanted.sort();
        EXPECT_EQ(made, wanted) << c.what;
    }
}

// Against the PostgreSQL server of scripts/with-postgres, which takes TLS only.
class AdminServerTlsTest : public AdminDatabaseOptionsTest
{
protected:
    void SetUp() override
    {
        // A skipped SetUp() is still followed by TearDown(), which is why that one checks setup
        // for null.
        if (!givenTestServer(server))
            GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
        // The process number keeps test programs running at the same time on one server from using
        // each other's database.
        database = QStringLiteral("dtr_admin_tls_%1").arg(QCoreApplication::applicationPid());
        // Connects to the "postgres" database, since PostgreSQL cannot drop the database a session
        // is connected to.
        setup = ServerConnection::open(server, QStringLiteral("postgres"), server.user, server.password,
                                       QStringLiteral("setup"))
                    .value;
        ASSERT_NE(setup, nullptr);
        // Clears what an earlier run with the same process number may have left; FORCE ends
        // sessions still connected to it. The result is not checked here, as the CREATE below
        // fails if the old database is still there.
        setup->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        ASSERT_TRUE(setup->executeScript(QStringLiteral("CREATE DATABASE %1").arg(database)).ok());
        passwordFile = write(QStringLiteral("password"), server.password.toUtf8() + "\n");
    }
    void TearDown() override
    {
        if (setup)
            setup->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    }

    // The options that name the server and database, without any for encryption: each case adds
    // its own. The password goes in as the name of a file, not as text on the command line.
    QStringList serverOptions() const
    {
        return {"--server-kind", "postgresql", "--database-server", server.server, "--database-port",
                QString::number(server.port), "--database-user", server.user, "--database-password-file", passwordFile,
                "--database-name", database};
    }

    DatabaseSettings server;
    QString database;
    QString passwordFile;
    std::unique_ptr<ServerConnection> setup;
};

// Installs the database once over a verified connection, then runs the same harmless command with
// different encryption settings and compares the exit code and the message.
TEST_F(AdminServerTlsTest, EncryptionOptionsReachTheServerAndAWrongAuthorityIsRefused)
{
    const QString authority = qEnvironmentVariable("DTR_TEST_PG_CAFILE");
    // The server's own certificate: no authority that signed it.
    const QString wrongAuthority = qEnvironmentVariable("DTR_TEST_PG_CERTFILE");
    // Must come before the cases: their "terminal list" needs the tables that "init" installs.
    const ProgramRun installed =
        admin(serverOptions() + QStringList{"--database-tls", "verify", "--database-ca-file", authority, "init"});
    ASSERT_TRUE(installed.succeeded()) << installed.err.toStdString();

    // The last arg() takes three strings in one call, so a "%" followed by a digit in one of them
    // is not taken for the place of the next.
    const QString settings = write(QStringLiteral("server.ini"),
                                   QStringLiteral("DatabaseKind=postgresql\nDatabaseServer=%1\nDatabasePort=%2\n"
                                                  "DatabaseUser=%3\nDatabasePasswordFile=%4\nDatabaseCaFile=%5\n")
                                       .arg(server.server)
                                       .arg(server.port)
                                       .arg(server.user, passwordFile, authority)
                                       .toUtf8());
    // The file names no database, so this also shows that command line options and the file's
    // settings are combined, not taken one or the other.
    const QStringList fromSettings{"--config", settings, "--database-name", database};
    struct Case
    {
        const char *what;
        QStringList arguments;
        int exitCode;
        const char *mentions;
    };
    // The wrong authority is given both without a mode and with "require": the first must fail and
    // the second succeed, so naming an authority without a mode has to verify it. Exit 1 is a
    // connection that failed, 2 an option that was not understood.
    const Case cases[] = {
        {"verify against the authority", serverOptions() + QStringList{"--database-tls", "verify", "--database-ca-file", authority}, 0, ""},
        {"verify against a wrong authority", serverOptions() + QStringList{"--database-ca-file", wrongAuthority}, 1, "certificate"},
        {"require does not check the authority", serverOptions() + QStringList{"--database-tls", "require", "--database-ca-file", wrongAuthority}, 0, ""},
        {"off: plain text, which this server refuses", serverOptions() + QStringList{"--database-tls", "off"}, 1, "encryption"},
        {"an unknown mode", serverOptions() + QStringList{"--database-tls", "maybe"}, 2, "maybe"},
        {"the server of the settings file", fromSettings, 0, ""},
        {"the command line's authority wins over the file's", fromSettings + QStringList{"--database-ca-file", wrongAuthority}, 1, "certificate"},
    };
    for (const Case &c : cases) {
        const ProgramRun run = admin(c.arguments + QStringList{"terminal", "list"});
        EXPECT_TRUE(run.finished) << c.what;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.mentions))) << c.what << ": " << run.err.toStdString();
        // Checked for successful runs as well as failed ones: the password may appear in neither
        // output.
        EXPECT_FALSE(run.err.contains(server.password) || run.out.contains(server.password)) << c.what;
    }
}

} // namespace

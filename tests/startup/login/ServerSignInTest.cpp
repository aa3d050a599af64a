// Connection mode "1" against a real PostgreSQL server (when one is given:
// scripts/with-postgres): the server checks each login's password, and the
// department comes from tbcKioskUser.
#include "database/DatabaseOpener.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "startup/login/ServerLoginComponent.h"
#include "startup/login/SignInDialog.h"
#include "startup/modConnection.h"
#include "controls/support/RecordingMessageBoxes.h"
#include "support/TestServers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Box = RecordingMessageBoxes::Box;

// Used both for the opener and for the row in tbcTerminal; the two must agree for the terminal to
// be found.
const QString kHost = QStringLiteral("kiosk-pg");
// Characters that would break a connection string pasted together.
const QString kHrPassword = QStringLiteral("hr;pw}x");

// The kiosk's opener, aimed at this test's database instead of PAYROLL.
class TestDatabaseOpener : public ConnectionOpener
{
public:
    // Copies nothing of the test's state but the database name, which stays the target of every
    // later open().
    TestDatabaseOpener(const DatabaseSettings &settings, QString database)
        : m_opener(settings, kHost), m_database(std::move(database))
    {
    }
    DbResult<std::unique_ptr<DbSession>> open(const QString &server, const QString &user, const QString &database,
                                              const QString &password) override
    {
        // Keeps the name the caller wanted, then connects to the test's own database, so a test
        // can check the name without a database called PAYROLL on the server.
        asked << database;
        return m_opener.open(server, user, m_database, password);
    }
    QStringList asked;

private:
    DatabaseOpener m_opener;
    QString m_database;
};

// Creates a database and two login roles for each test and removes them afterwards through admin,
// a session that stays outside the test database. Without a server the tests are skipped.
class ServerSignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fills settings when a server is given. The skip leaves SetUp at this point, with admin
        // still null.
        if (!givenTestServer(settings))
            GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
        // Roles belong to the whole server, not to one database, so the process id keeps test
        // programs running at the same time from using each other's names.
        const QString pid = QString::number(QCoreApplication::applicationPid());
        database = QStringLiteral("dtr_signin_") + pid;
        hr = QStringLiteral("dtr_hr_") + pid;
        acc = QStringLiteral("dtr_acc_") + pid;
        // Connects to the postgres database because PostgreSQL can neither create a database from
        // within itself nor drop the one a session is connected to.
        admin = ServerConnection::open(settings, QStringLiteral("postgres"), settings.user, settings.password,
                                       QStringLiteral("setup"))
                    .value;
        ASSERT_NE(admin, nullptr);
        // Clears what an interrupted run with the same process id may have left, which would make
        // the CREATE statements fail.
        dropAll();
        ASSERT_TRUE(admin->executeScript(QStringLiteral("CREATE DATABASE %1").arg(database)).ok());
        // The password is placed between single quotes in the SQL text, so a test password must
        // not contain one.
        for (const auto &[role, password] : {std::pair{hr, kHrPassword}, std::pair{acc, QStringLiteral("acc")}})
            ASSERT_TRUE(admin->executeScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password)).ok());

        // A second session, inside the new database, for the schema and the rows. It is local, so
        // it closes when SetUp ends.
        auto payroll = ServerConnection::open(settings, database, settings.user, settings.password, QStringLiteral("setup"));
        ASSERT_TRUE(payroll.ok()) << payroll.status.description().toStdString();
        ASSERT_TRUE(ServerSchema::installNew(*payroll.value, QStringLiteral("test")).ok());
        // Order matters: the GRANT needs the tables from installNew and the roles created above.
        // The new roles do not own the tables, so without it they could sign in but read neither
        // their department nor the terminal.
        for (const QString &statement :
             {QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('%1', 'T05')").arg(kHost),
              QStringLiteral("INSERT INTO tbcKioskUser (UserName, DeptCode) VALUES ('%1', 'HR'), ('%2', 'ACC')").arg(hr, acc),
              QStringLiteral("GRANT SELECT ON tbcTerminal, tbcKioskUser, tbcSchemaHistory TO %1, %2").arg(hr, acc)})
            ASSERT_TRUE(payroll.value->executeScript(statement).ok()) << statement.toStdString();
        opener = std::make_unique<TestDatabaseOpener>(settings, database);
    }

    void TearDown() override
    {
        // Lets go of the kiosk's side first, before its database is dropped.
        connection.reset();
        // Null when the test was skipped or the server could not be reached; there is nothing to
        // drop then.
        if (admin)
            dropAll();
    }

    // Serves both SetUp and TearDown, so IF EXISTS lets it run when nothing is there. The results
    // are not checked.
    void dropAll()
    {
        // The database goes first: PostgreSQL refuses to drop a role that still holds privileges,
        // and the grants on the tables disappear with the database. FORCE ends sessions still
        // connected to it.
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        for (const QString &role : {hr, acc})
            admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }

    // Main in mode "1", the dialog filled in as a user would: each pair is one
    // attempt; an empty list after them cancels.
    bool runMain(const QList<std::pair<QString, QString>> &attempts, bool cancelAfter = false)
    {
        StartupSettings startup;
        startup.ConnectionMode = QStringLiteral("1");
        startup.database = settings;
        // The inner lambda copies attempts and cancelAfter, since it runs later, when the
        // component shows its dialog.
        connection = std::make_unique<modConnection>(startup, *opener, boxes, [this, attempts, cancelAfter] {
            auto component = std::make_unique<ServerLoginComponent>(
                *opener, settings.server, [this, attempts, cancelAfter](SignInDialog &dialog) {
                    for (const auto &[user, password] : attempts) {
                        dialog.findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(user);
                        dialog.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
                        dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
                        // Leaves before the message is read, so messages holds one entry for each
                        // refused attempt.
                        if (dialog.result() == QDialog::Accepted)
                            return;
                        messages << dialog.findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
                    }
                    // Reached only when no attempt was accepted; cancelAfter has no effect after a
                    // successful sign-in.
                    if (cancelAfter)
                        dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                });
            login = component.get();
            return component;
        });
        return connection->Main([this] { ++formsShown; });
    }

    DatabaseSettings settings;
    QString database, hr, acc;
    // Stays null until SetUp has connected, which TearDown relies on.
    std::unique_ptr<ServerConnection> admin;
    std::unique_ptr<TestDatabaseOpener> opener;
    RecordingMessageBoxes boxes;
    std::unique_ptr<modConnection> connection;
    // Borrowed from the component made in the last runMain(); it does not keep it alive.
    ServerLoginComponent *login = nullptr;
    QStringList messages;
    int formsShown = 0;
};

// The first attempt is refused by the server and leaves the one message; the second, with ';' and
// '}' in the password, is accepted and finds department HR and terminal T05.
TEST_F(ServerSignInTest, HrSignsInWithItsServerLoginAndTheTerminalIsFound)
{
    EXPECT_TRUE(runMain({{hr, QStringLiteral("wrong")}, {hr, kHrPassword}}));
    EXPECT_EQ(formsShown, 1);
    EXPECT_TRUE(boxes.shown.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("Sign-in failed: "))) << messages.at(0).toStdString();
    EXPECT_FALSE(messages.at(0).contains(QStringLiteral("wrong")));
    EXPECT_EQ(login->passwordDeptCode(), QStringLiteral("HR"));
    EXPECT_EQ(connection->TerminalSaveAs(), QStringLiteral("T05"));
    // One entry for each attempt: the refused one had asked for the database too.
    EXPECT_EQ(opener->asked, (QStringList{QStringLiteral("PAYROLL"), QStringLiteral("PAYROLL")}));
}

TEST_F(ServerSignInTest, OtherDepartmentsAndCancellingEndTheProgram)
{
    // The server accepts this login, so the refusal comes from department ACC alone and no cancel
    // is needed to end the dialog.
    EXPECT_FALSE(runMain({{acc, QStringLiteral("acc")}}));
    EXPECT_EQ(boxes.shown, (QList<Box>{{QStringLiteral("Unauthorized User!"), MessageIcon::None, QStringLiteral("Message")}}));

    boxes.shown.clear();
    EXPECT_FALSE(runMain({{hr, QStringLiteral("wrong")}}, true));
    EXPECT_EQ(boxes.shown,
              (QList<Box>{{QStringLiteral("Program has been cancelled!"), MessageIcon::None, QStringLiteral("Message")}}));
    // Never reset in between, so this covers both runs.
    EXPECT_EQ(formsShown, 0);
}

} // namespace

// The roles of sql/postgresql/roles.sql on a real PostgreSQL server (scripts/with-postgres):
// each role does what it is for and is refused, with a plain message and nothing written, what
// it may not do; nobody but the owner changes or removes an audit entry.
#include "database/ControlCode.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "database/contract/PayrollUnderTest.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>
#include <map>

namespace {

// Each name serves three times: as the end of the payroll_ role, as part of the test login and as
// the key of the maps below.
const char *const kRoles[] = {"kiosk", "clerk", "supervisor", "auditor"};

// Builds a database of its own with one login per role. The owner's session prepares the data and
// counts rows, while the roles' sessions are the ones put to the test.
class RoleRights : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestServer::fromEnvironment(&server))
            GTEST_SKIP() << "no PostgreSQL server given (DTR_TEST_PG_HOST etc.; see scripts/with-postgres)";
        settings.kind = DatabaseSettings::Kind::PostgreSql;
        settings.server = server.host;
        settings.port = server.port;
        const QString pid = QString::number(QCoreApplication::applicationPid());
        database = QStringLiteral("dtr_roles_") + pid;
        // Without braces a UUID is only hex digits and hyphens, so it holds no quote that could
        // end the SQL literal below.
        password = QUuid::createUuid().toString(QUuid::WithoutBraces);

        auto postgres = connect(QStringLiteral("postgres"), server.user, server.password);
        ASSERT_TRUE(postgres);
        postgres->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        ASSERT_TRUE(postgres->executeScript(QStringLiteral("CREATE DATABASE %1").arg(database)).ok());
        // Noted at once, because an ASSERT further down may end SetUp early; TearDown still runs
        // then and has to know that there is something to drop.
        created = true;
        owner = connect(database, server.user, server.password);
        ASSERT_TRUE(owner);
        const DbStatus installed = ServerSchema::installNew(*owner, QStringLiteral("test"));
        ASSERT_TRUE(installed.ok()) << installed.description().toStdString();
        QFile roles(QStringLiteral(DTR_SQL_DIR "/postgresql/roles.sql"));
        ASSERT_TRUE(roles.open(QIODevice::ReadOnly));
        // The schema comes first and the roles second, and both before the logins: CREATE ROLE
        // with IN ROLE fails when the payroll_ role it names does not exist.
        for (const QString &statement : ServerSchema::splitStatements(QString::fromUtf8(roles.readAll()))) {
            const DbStatus done = owner->executeScript(statement);
            ASSERT_TRUE(done.ok()) << statement.toStdString() << ": " << done.description().toStdString();
        }
        for (const char *role : kRoles) {
            const QString login = loginOf(role);
            // Roles belong to the whole server, not to one database, so dropping the database does
            // not remove a login left by an earlier run.
            owner->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
            // The password is a fresh random one: a literal, since CREATE ROLE takes no parameters.
            ASSERT_TRUE(owner
                            ->executeScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE payroll_%3")
                                                .arg(login, password, QLatin1String(role)))
                            .ok());
            sessions[role] = connect(database, login, password);
            ASSERT_TRUE(sessions[role]) << role;
            // Works on the session just stored by reference, so the session has to outlive it.
            admins[role] = std::make_unique<SqlPayrollAdministration>(*sessions[role], DatabaseSettings::Kind::PostgreSql);
        }
        // The owner makes the starting state: one employee, a single morning punch on 2 March, and
        // approval switched on, so that a correction needs a second person before it takes effect.
        SqlPayrollAdministration setup(*owner, DatabaseSettings::Kind::PostgreSql);
        EmployeeRecord ana;
        ana.empNum = QStringLiteral("10201");
        ana.lastName = QStringLiteral("Cruz");
        ana.firstName = QStringLiteral("Ana");
        const DbStatus added = setup.addEmployee(ana);
        ASSERT_TRUE(added.ok()) << added.description().toStdString();
        ASSERT_TRUE(owner
                        ->executeScript(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, "
                                                       "ControlCode, Terminal) VALUES ('10201', '2026-03-02 08:00', "
                                                       "'1', 'C', 'T01')"))
                        .ok());
        ASSERT_TRUE(setup.setCorrectionApprovalRequired(true).ok());
    }

    // Undoes SetUp from wherever it stopped, including a skip, when nothing was created. The
    // administrations go before the sessions they use. The database goes before the logins,
    // because PostgreSQL refuses to drop a role that still owns something or holds rights in a
    // database.
    void TearDown() override
    {
        admins.clear();
        sessions.clear();
        owner.reset();
        if (!created)
            return;
        auto postgres = connect(QStringLiteral("postgres"), server.user, server.password);
        if (!postgres)
            return;
        postgres->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        for (const char *role : kRoles)
            postgres->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(loginOf(role)));
    }

    // The login of a role in this process: "clerk" in process 4312 is dtr_test_clerk_4312. SetUp,
    // TearDown and the last checks have to agree on it.
    QString loginOf(const char *role) const
    {
        return QStringLiteral("dtr_test_%1_%2").arg(QLatin1String(role)).arg(QCoreApplication::applicationPid());
    }

    // Opens a session under the given login, with desk-01 as its computer. A failure is recorded
    // but does not stop the test, so the caller has to check the pointer before using it.
    std::unique_ptr<ServerConnection> connect(const QString &name, const QString &user, const QString &secret)
    {
        auto opened = ServerConnection::open(settings, name, user, secret, QStringLiteral("desk-01"));
        EXPECT_TRUE(opened.ok()) << opened.status.description().toStdString();
        return std::move(opened.value);
    }

    // Counts as the owner, so the answer does not depend on what the role under test may read.
    int ownerCount(const char *sql)
    {
        return owner->query(QString::fromLatin1(sql), {}).value.value(0, 0).toInt();
    }

    TestServer server;
    DatabaseSettings settings;
    QString database;
    QString password;
    bool created = false;
    std::unique_ptr<ServerConnection> owner;
    // The keys are std::string so that role names are compared by their text; with const char *
    // keys the map would compare addresses.
    std::map<std::string, std::unique_ptr<ServerConnection>> sessions;
    std::map<std::string, std::unique_ptr<SqlPayrollAdministration>> admins;
};

// A time in March 2026 without a zone, held as UTC so that no local zone moves it: naive(3, 7, 59)
// is 3 March, 07:59.
QDateTime naive(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

// Runs the cases in the order of the table, and the order matters: the clerk's correction has to
// exist before anyone tries to approve it, and a period has to be locked before it is unlocked.
TEST_F(RoleRights, EachRoleDoesItsWorkAndIsRefusedTheRest)
{
    const QDateTime punchTime = naive(3, 7, 59);
    // Made from the same type and time that the procedure is given below, so that code and punch
    // belong together.
    const QString controlCode = ControlCode::make(QStringLiteral("1"), punchTime);
    // Filled in when the clerk's addition runs. The approval cases hold it by reference and so see
    // the new id, not the 0 that stood here when the table was built.
    qint64 clerksCorrection = 0;

    // One attempt by one role. An allowed one has to succeed; a refused one has to fail with a
    // message that contains the text in refusal.
    struct Case
    {
        const char *role;
        const char *what;
        std::function<DbStatus()> act;
        const char *refusal; // null: allowed
    };
    // Wraps a statement to be run later in the role's session. The inner function copies the two
    // pointers: they are this call's parameters, and references to them would be dead by the time
    // the case runs.
    auto sql = [&](const char *role, const char *text) {
        return [this, role, text] { return sessions[role]->executeScript(QString::fromLatin1(text)); };
    };
    // The cases go role by role. Unlocking names period 1, the first id in a new database, which
    // relies on the supervisor's lock being the first one stored.
    const Case cases[] = {
        {"kiosk", "save a punch through its procedure",
         [&] {
             // The procedure takes the time as text with the month first: 03/03/2026 07:59:00.
             return sessions["kiosk"]->executeProcedure(
                 QStringLiteral("proc_TIMEKEEPING_SaveHandPunch"),
                 {QStringLiteral("10201"), punchTime.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), QStringLiteral("1"),
                  controlCode, QStringLiteral("T01")});
         },
         nullptr},
        {"kiosk", "read the employee", sql("kiosk", "SELECT Lastname FROM tbpMaster"), nullptr},
        {"kiosk", "write a punch directly",
         sql("kiosk", "INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                      "VALUES ('10201', '2026-03-02 09:00', '1', 'C', 'T01')"),
         "permission denied"},
        {"kiosk", "make a correction",
         [&] { return admins["kiosk"]->addPunch("10201", naive(2, 17, 0), false, "forgot").status; },
         "This login may not make corrections; that needs the clerk role"},
        {"kiosk", "read the audit trail", [&] { return admins["kiosk"]->auditEntries({}).status; },
         "This login may not read the audit trail"},
        {"clerk", "add a missing punch",
         [&] {
             // The id is kept for the two approval cases: first the clerk tries to approve this
             // same correction and is refused, then the supervisor approves it.
             const auto added = admins["clerk"]->addPunch("10201", naive(2, 17, 0), false, "forgot");
             clerksCorrection = added.value;
             return added.status;
         },
         nullptr},
        {"clerk", "approve a correction", [&] { return admins["clerk"]->approveCorrection(clerksCorrection); },
         "Nobody approves their own correction"},
        {"clerk", "lock a period", [&] { return admins["clerk"]->lockPeriod({2026, 2, 1}, {2026, 2, 28}, "").status; },
         "This login may not lock periods; that needs the supervisor role"},
        {"clerk", "change an audit entry", sql("clerk", "UPDATE tbcAuditEntry SET AfterValues = NULL"),
         "permission denied"},
        {"clerk", "remove an audit entry", sql("clerk", "DELETE FROM tbcAuditEntry"), "permission denied"},
        {"clerk", "add an audit entry in another login's name",
         sql("clerk", "INSERT INTO tbcAuditEntry (EntryBy, Computer, Action, RecordKey) VALUES ('x', 'h', 'a', 'k')"),
         "permission denied"},
        {"clerk", "remove a correction", sql("clerk", "DELETE FROM tbcPunchCorrection"), "permission denied"},
        {"clerk", "turn approval off", [&] { return admins["clerk"]->setCorrectionApprovalRequired(false); },
         "supervisor role"},
        {"supervisor", "approve the clerk's correction",
         [&] { return admins["supervisor"]->approveCorrection(clerksCorrection); }, nullptr},
        {"supervisor", "lock a period",
         [&] { return admins["supervisor"]->lockPeriod({2026, 2, 1}, {2026, 2, 28}, "paid").status; }, nullptr},
        {"supervisor", "unlock it", [&] { return admins["supervisor"]->unlockPeriod(1, "late note"); }, nullptr},
        {"supervisor", "remove an audit entry", sql("supervisor", "DELETE FROM tbcAuditEntry"), "permission denied"},
        {"supervisor", "remove an approval", sql("supervisor", "DELETE FROM tbcCorrectionApproval"),
         "permission denied"},
        {"auditor", "read the audit trail", [&] { return admins["auditor"]->auditEntries({}).status; }, nullptr},
        {"auditor", "read the corrections", [&] { return admins["auditor"]->listCorrections({}).status; }, nullptr},
        {"auditor", "make a correction",
         [&] { return admins["auditor"]->addPunch("10201", naive(4, 17, 0), false, "x").status; }, "clerk role"},
        {"auditor", "add an employee",
         [&] {
             // The record is complete and its number is unused, so what stands in the way is the
             // login's missing right and not the data.
             EmployeeRecord e;
             e.empNum = QStringLiteral("10999");
             e.lastName = QStringLiteral("Reyes");
             e.firstName = QStringLiteral("Jo");
             return admins["auditor"]->addEmployee(e);
         },
         "permission denied"},
        {"auditor", "change an audit entry", sql("auditor", "UPDATE tbcAuditEntry SET Action = 'x'"),
         "permission denied"},
    };
    for (const Case &c : cases) {
        // Counted afresh for each case, since the allowed ones may add entries of their own.
        const int auditBefore = ownerCount("SELECT count(*) FROM tbcAuditEntry");
        const DbStatus status = c.act();
        // Allowed cases end here; the comparison of audit entries is for refusals only.
        if (!c.refusal) {
            EXPECT_TRUE(status.ok()) << c.role << " may " << c.what << ": " << status.description().toStdString();
            continue;
        }
        EXPECT_FALSE(status.ok()) << c.role << " may not " << c.what;
        EXPECT_TRUE(status.description().contains(QLatin1String(c.refusal))) << c.role << ", " << c.what << ": "
                                                                            << status.description().toStdString();
        // A refusal must leave the audit trail as it was, with no entry for something that did not
        // happen.
        EXPECT_EQ(ownerCount("SELECT count(*) FROM tbcAuditEntry"), auditBefore) << c.role << ", " << c.what;
    }

    // Who is the server's login, whatever the program says.
    const auto listed = admins["auditor"]->listCorrections({});
    // Just the clerk's correction is there: the attempts by the kiosk and the auditor left none.
    ASSERT_EQ(listed.value.size(), 1);
    EXPECT_EQ(listed.value.first().createdBy, loginOf("clerk"));
    EXPECT_EQ(listed.value.first().approvedBy, loginOf("supervisor"));
    // With approval required, the supervisor's approval is what brings the correction into effect.
    EXPECT_TRUE(listed.value.first().inEffect());
    // One punch comes from SetUp and one from the kiosk's procedure. The clerk's added punch
    // counts as a correction and is not written to tbcHandPunch, even after its approval.
    EXPECT_EQ(ownerCount("SELECT count(*) FROM tbcHandPunch"), 2) << "only the kiosk's procedure wrote a punch";
}

} // namespace

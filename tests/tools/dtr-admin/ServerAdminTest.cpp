// dtr-admin on a PostgreSQL server (when one is given: scripts/with-postgres).
#include "database/ConnectionRule.h"
#include "database/server/ServerConnection.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "dtr-admin/DemoCompany.h"
#include "dtr-admin/ServerAdmin.h"
#include "support/TestServers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Gives each test an empty database of its own. Its name contains the process id, so test
// processes running at the same time on one server do not share it.
class ServerAdminTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves out the test body, but gtest still calls TearDown, which is why
        // that checks admin for null.
        if (!givenTestServer(settings))
            GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
        settings.database = QStringLiteral("dtr_admin_%1").arg(QCoreApplication::applicationPid());
        // Connects to the postgres database because PostgreSQL cannot drop or create the database
        // a session is connected to.
        admin = ServerConnection::open(settings, QStringLiteral("postgres"), settings.user, settings.password,
                                       QStringLiteral("setup"))
                    .value;
        ASSERT_NE(admin, nullptr);
        // Clears what an interrupted run with the same process id may have left; the result does
        // not matter. FORCE ends sessions still connected. The two statements are sent separately
        // because neither can run inside a transaction block.
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
        ASSERT_TRUE(admin->executeScript(QStringLiteral("CREATE DATABASE %1").arg(settings.database)).ok());
    }
    void TearDown() override
    {
        if (admin)
            admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
    }

    DatabaseSettings settings;
    std::unique_ptr<ServerConnection> admin;
};

TEST_F(ServerAdminTest, DemoCompanyServesTheKioskAndIsNotInstalledTwice)
{
    ServerAdmin tool(settings, QStringLiteral("kiosk-07"));
    const DbStatus demo = tool.demo();
    ASSERT_TRUE(demo.ok()) << demo.description().toStdString();
    // Both demo() and init() must refuse a database that already has its tables.
    EXPECT_FALSE(tool.demo().ok());
    EXPECT_FALSE(tool.init().ok());
    ASSERT_TRUE(tool.addTerminal(QStringLiteral("kiosk-08"), QStringLiteral("T08")).ok());
    ASSERT_TRUE(tool.addKioskUser(QStringLiteral("hr.clerk"), QStringLiteral("HR")).ok());
    ASSERT_TRUE(tool.updateProcedures().ok());

    ConnectionState state;
    state.DbConnection = ServerConnection::open(settings, settings.database, settings.user, settings.password,
                                                QStringLiteral("kiosk-07"))
                             .value;
    ASSERT_NE(state.DbConnection, nullptr);
    // The braces matter: with parentheses this line would declare a function that takes a
    // ConnectionRule named state.
    SqlTimeKeepingDatabase db{ConnectionRule(state)};
    // The session was opened as kiosk-07, the computer the demo registered, so T01 must come back
    // and not the T08 added for kiosk-08.
    EXPECT_EQ(db.searchComputerName().value.value(0, QStringLiteral("SaveAs")).toString(), QStringLiteral("T01"));
    const QDate today = QDate::currentDate();
    const auto logs = db.getEmployeeLogs2(QString(), today.addDays(-15).toString(QStringLiteral("MM/dd/yyyy")),
                                          today.toString(QStringLiteral("MM/dd/yyyy")));
    ASSERT_TRUE(logs.ok()) << logs.status.description().toStdString();
    EXPECT_EQ(logs.value.rowCount(), 50); // the newest of the demo's 120 punches of the last 15 days
    const auto employee = db.lookupEmployee(EmployeeTable::tbcMaster, EmployeeKey::MachineNum, QStringLiteral("5001"));
    ASSERT_EQ(employee.value.rowCount(), 1);
    EXPECT_FALSE(employee.value.value(0, QStringLiteral("Photo")).toByteArray().isEmpty());
    const auto dept = state.DbConnection->query(QStringLiteral("SELECT DeptCode FROM tbcKioskUser WHERE UserName = ?"),
                                                {QStringLiteral("hr.clerk")});
    EXPECT_EQ(dept.value.value(0, 0).toString(), QStringLiteral("HR"));
}

TEST_F(ServerAdminTest, SqlServerSchemaIsLeftToItsAdministrator)
{
    // Only the kind is changed and the address is still the PostgreSQL server's, so the refusal
    // has to follow from the kind.
    DatabaseSettings sqlServer = settings;
    sqlServer.kind = DatabaseSettings::Kind::SqlServer;
    const DbStatus refused = ServerAdmin(sqlServer, QStringLiteral("kiosk-07")).init();
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.description().contains(QLatin1String("docs/database.md")));
}

} // namespace

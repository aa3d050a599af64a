/*
 * Supplies the databases behind the contract tests through one interface: make chooses the kind,
 * reset brings it to an empty state and open gives a session on it. A reset has to succeed before
 * the first open, since it creates what open connects to. The embedded kind gets a new file at
 * each reset, while the server kind creates its database once and afterwards only clears the rows.
 */
#include "database/contract/PayrollUnderTest.h"

#include "database/embedded/EmbeddedConnection.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// Host, port and user are required; an empty password is accepted. A port that is unset or not a
// number reads as 0 and so counts as no server. The fields are filled in even when the answer is
// false.
bool TestServer::fromEnvironment(TestServer *server)
{
    server->host = qEnvironmentVariable("DTR_TEST_PG_HOST");
    server->port = qEnvironmentVariableIntValue("DTR_TEST_PG_PORT");
    server->user = qEnvironmentVariable("DTR_TEST_PG_USER");
    server->password = qEnvironmentVariable("DTR_TEST_PG_PASSWORD");
    return !server->host.isEmpty() && server->port > 0 && !server->user.isEmpty();
}

namespace {

class EmbeddedPayroll : public PayrollUnderTest
{
public:
    DbStatus reset() override
    {
        // The new directory is made before the old one is released, so the paths differ. Releasing
        // the old one deletes its database file; sessions from before the reset do not see the new
        // file.
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("payroll.db"));
        auto created = EmbeddedConnection::create(m_path, QStringLiteral("setup"));
        return created.status;
    }

    DbResult<std::unique_ptr<DbSession>> open(const QString &hostName) override
    {
        auto opened = EmbeddedConnection::open(m_path, hostName);
        return {std::move(opened.value), opened.status};
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// One database per test process on the server, made on first use and dropped
// when the process ends; each test empties its tables.
class PostgreSqlPayroll : public PayrollUnderTest
{
public:
    explicit PostgreSqlPayroll(TestServer server) : m_server(std::move(server))
    {
        m_settings.kind = DatabaseSettings::Kind::PostgreSql;
        m_settings.server = m_server.host;
        m_settings.port = m_server.port;
        // The process id keeps test processes that share a server apart: process 4312 uses
        // dtr_contract_4312.
        m_database = QStringLiteral("dtr_contract_%1").arg(QCoreApplication::applicationPid());
    }

    ~PostgreSqlPayroll() override
    {
        if (!m_created)
            return;
        // PostgreSQL cannot drop the database a session is connected to, so this goes through the
        // "postgres" database. FORCE ends sessions that are still open on the one to be dropped.
        auto admin = ServerConnection::open(m_settings, QStringLiteral("postgres"), m_server.user, m_server.password,
                                            QStringLiteral("setup"));
        if (admin.ok())
            admin.value->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
    }

    DbStatus reset() override
    {
        if (!m_created) {
            auto admin = ServerConnection::open(m_settings, QStringLiteral("postgres"), m_server.user,
                                                m_server.password, QStringLiteral("setup"));
            if (!admin.ok())
                return admin.status;
            // Clears away a database left by an earlier process with the same id. The result is
            // not looked at: if the name is still taken, the CREATE fails and reports it.
            admin.value->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
            const DbStatus created = admin.value->executeScript(QStringLiteral("CREATE DATABASE %1").arg(m_database));
            if (!created.ok())
                return created;
            // Set before the schema is installed, so that the destructor drops the database even
            // when the installation fails.
            m_created = true;
            auto target = ServerConnection::open(m_settings, m_database, m_server.user, m_server.password,
                                                 QStringLiteral("setup"));
            if (!target.ok())
                return target.status;
            return ServerSchema::installNew(*target.value, QStringLiteral("test"));
        }
        auto target = ServerConnection::open(m_settings, m_database, m_server.user, m_server.password,
                                             QStringLiteral("setup"));
        if (!target.ok())
            return target.status;
        // RESTART IDENTITY makes generated ids begin again, so that a test's ids do not depend on
        // the tests before it. The office's setting is not in this list: its row stays and is
        // turned back to 'off' afterwards.
        const DbStatus emptied = target.value->executeScript(QStringLiteral(
            "TRUNCATE tbcDepartment, tbpMaster, tbcMaster, tbcFingerPrint, tbcTerminal, tbcHandPunch, "
            "tbcDTRInquery, tbcKioskUser, tbcPunchCorrection, tbcCorrectionApproval, tbcLockedPeriod, "
            "tbcPeriodUnlock, tbcAuditEntry RESTART IDENTITY"));
        if (!emptied.ok())
            return emptied;
        return target.value->executeScript(
            QStringLiteral("UPDATE tbcOfficeSetting SET Value = 'off' WHERE Name = 'CorrectionApproval'"));
    }

    DbResult<std::unique_ptr<DbSession>> open(const QString &hostName) override
    {
        auto opened = ServerConnection::open(m_settings, m_database, m_server.user, m_server.password, hostName);
        // The connection arrives as a pointer to ServerConnection, so the result is built again
        // around the general DbSession pointer, with the status passed on unchanged.
        return {std::move(opened.value), opened.status};
    }

private:
    TestServer m_server;
    DatabaseSettings m_settings;
    QString m_database;
    bool m_created = false;
};

} // namespace

// Any kind other than "embedded" is taken to be the server. No connection is tried here: a server
// that is named but cannot be reached shows up as a failed reset. *why is written only when null
// is returned.
std::unique_ptr<PayrollUnderTest> PayrollUnderTest::make(const QString &kind, QString *why)
{
    if (kind == QLatin1String("embedded"))
        return std::make_unique<EmbeddedPayroll>();
    TestServer server;
    if (!TestServer::fromEnvironment(&server)) {
        *why = QStringLiteral("no PostgreSQL server given (DTR_TEST_PG_HOST etc.; see scripts/with-postgres)");
        return nullptr;
    }
    return std::make_unique<PostgreSqlPayroll>(server);
}

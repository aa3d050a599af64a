/*
 * Installs the PostgreSQL payroll schema with or without demo data, replaces its procedures, and
 * adds terminal and kiosk user rows. Each command opens its own connection from the stored
 * settings and drops it on return, so calls share only the settings, the host name and the
 * progress callback. init() and demo() differ just in the flag they give install(); the two row
 * commands check their input and then go through insert(). Errors come back as a DbStatus.
 */
#include "dtr-admin/ServerAdmin.h"

#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "dtr-admin/AdminTransaction.h"
#include "dtr-admin/DemoCompany.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace {

using Opened = DbResult<std::unique_ptr<ServerConnection>>;

DbStatus onlyPostgreSql(const DatabaseSettings &settings)
{
    if (settings.kind == DatabaseSettings::Kind::PostgreSql)
        return DbStatus::success();
    return DbStatus::failure(QStringLiteral("dtr-admin installs the PostgreSQL schema only; a SQL Server database "
                                            "is prepared by its administrator (docs/database.md)."));
}


} // namespace

ServerAdmin::ServerAdmin(DatabaseSettings settings, QString hostName, Progress progress)
    : m_settings(std::move(settings)), m_hostName(std::move(hostName)), m_progress(std::move(progress))
{
}

DbStatus ServerAdmin::install(bool withDemo)
{
    // Tested before connecting, so settings for another server kind are refused without contacting
    // the server.
    DbStatus kind = onlyPostgreSql(m_settings);
    if (!kind.ok())
        return kind;
    Opened opened = ServerConnection::open(m_settings, m_settings.database, m_settings.user, m_settings.password,
                                           m_hostName);
    if (!opened.ok())
        return opened.status;
    ServerConnection &connection = *opened.value;
    // to_regclass gives NULL for an unknown table instead of raising an error, so the query yields
    // true or false either way. This one table stands for the whole schema.
    const auto present = connection.query(QStringLiteral("SELECT to_regclass('tbchandpunch') IS NOT NULL AS present"), {});
    if (!present.ok())
        return present.status;
    if (present.value.value(0, 0).toBool())
        return DbStatus::failure(QStringLiteral("The database %1 holds a PAYROLL schema already; nothing was changed.")
                                     .arg(m_settings.database));
    // PostgreSQL can roll back table and function definitions too, so schema, procedures and demo
    // rows share one transaction, and a failure in the demo fill is returned as the failure of the
    // whole install.
    return inTransaction(connection.database(), [&]() -> DbStatus {
        const DbStatus installed =
            ServerSchema::installNewWithin(connection, m_settings.user + QLatin1Char('@') + m_hostName);
        if (!installed.ok())
            return installed;
        // The callback is optional, and calling an empty std::function would throw. The message is
        // sent inside the transaction, so a failure can still follow it.
        if (m_progress)
            m_progress(QStringLiteral("schema and procedures installed"));
        if (!withDemo)
            return DbStatus::success();
        return fillDemoCompany(connection.database(), m_hostName, PunchTimeColumn::DateTime, m_progress);
    });
}

DbStatus ServerAdmin::init()
{
    return install(false);
}

DbStatus ServerAdmin::demo()
{
    return install(true);
}

DbStatus ServerAdmin::updateProcedures()
{
    DbStatus kind = onlyPostgreSql(m_settings);
    if (!kind.ok())
        return kind;
    Opened opened = ServerConnection::open(m_settings, m_settings.database, m_settings.user, m_settings.password,
                                           m_hostName);
    if (!opened.ok())
        return opened.status;
    return ServerSchema::install(*opened.value, ServerSchema::postgreSqlProcedureStatements());
}

// Has no onlyPostgreSql() test, unlike install(): the insert is tried on whichever server kind the
// settings name. The values are bound to the placeholders, not pasted into the text.
DbStatus ServerAdmin::insert(const QString &commandText, const QVariantList &values)
{
    Opened opened = ServerConnection::open(m_settings, m_settings.database, m_settings.user, m_settings.password,
                                           m_hostName);
    if (!opened.ok())
        return opened.status;
    return opened.value->query(commandText, values).status;
}

DbStatus ServerAdmin::addTerminal(const QString &host, const QString &saveAs)
{
    if (host.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("The host name is empty."));
    return insert(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, ?)"), {host.trimmed(), saveAs});
}

DbStatus ServerAdmin::addKioskUser(const QString &name, const QString &deptCode)
{
    if (name.trimmed().isEmpty() || deptCode.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("Both the login name and the department code are needed."));
    return insert(QStringLiteral("INSERT INTO tbcKioskUser (UserName, DeptCode) VALUES (?, ?)"),
                  {name.trimmed(), deptCode.trimmed()});
}

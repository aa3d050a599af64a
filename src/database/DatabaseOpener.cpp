#include "DatabaseOpener.h"

#include "EmbeddedConnection.h"

DatabaseOpener::DatabaseOpener(DatabaseSettings settings, QString hostName)
    : m_settings(std::move(settings)), m_hostName(std::move(hostName))
{
}

DbResult<std::unique_ptr<DbSession>> DatabaseOpener::open(const QString &server, const QString &user,
                                                             const QString &database, const QString &password)
{
    using Result = DbResult<std::unique_ptr<DbSession>>;
    switch (m_settings.kind) {
    case DatabaseSettings::Kind::Embedded: {
        auto opened = EmbeddedConnection::open(m_settings.file, m_hostName);
        if (!opened.ok())
            return Result::failure(opened.status.description());
        return Result{std::move(opened.value), DbStatus::success()};
    }
    case DatabaseSettings::Kind::SqlServer:
    case DatabaseSettings::Kind::PostgreSql:
        Q_UNUSED(server);
        Q_UNUSED(user);
        Q_UNUSED(database);
        Q_UNUSED(password);
        return Result::failure(QStringLiteral("This build has no %1 backend.").arg(databaseKindName(m_settings.kind)));
    }
    return Result::failure(QStringLiteral("Unknown database kind."));
}

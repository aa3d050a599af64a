#include "DatabaseOpener.h"

#include "EmbeddedConnection.h"
#include "ServerConnection.h"
#include "database/OwnerOnlyFile.h"

#include <QDebug>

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
        if (OwnerOnlyFile::othersMayRead(m_settings.file))
            qWarning().noquote() << QStringLiteral("The database file %1 can be read by other users of this computer "
                                                   "(fingerprints, photos): chmod 600 it.")
                                        .arg(m_settings.file);
        return Result{std::move(opened.value), DbStatus::success()};
    }
    case DatabaseSettings::Kind::SqlServer:
    case DatabaseSettings::Kind::PostgreSql: {
        DatabaseSettings target = m_settings;
        target.server = server;
        auto opened = ServerConnection::open(target, database, user, password, m_hostName);
        if (!opened.ok())
            return Result::failure(opened.status.description());
        return Result{std::move(opened.value), DbStatus::success()};
    }
    }
    return Result::failure(QStringLiteral("Unknown database kind."));
}

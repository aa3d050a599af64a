#include "database/DatabaseOpener.h"

#include "database/embedded/EmbeddedConnection.h"
#include "database/OwnerOnlyFile.h"
#include "database/ReconnectingSession.h"
#include "database/server/DeadlineSession.h"
#include "database/server/ServerConnection.h"

#include <QDebug>

namespace {

using Opened = DbResult<std::unique_ptr<DbSession>>;

template <class Session>
Opened asSession(DbResult<std::unique_ptr<Session>> opened)
{
    if (!opened.ok())
        return Opened::failure(opened.status.description());
    return Opened{std::move(opened.value), DbStatus::success()};
}

} // namespace

DatabaseOpener::DatabaseOpener(DatabaseSettings settings, QString hostName)
    : m_settings(std::move(settings)), m_hostName(std::move(hostName))
{
}

DbResult<std::unique_ptr<DbSession>> DatabaseOpener::open(const QString &server, const QString &user,
                                                             const QString &database, const QString &password)
{
    // Every opening gives a session that reopens itself at the access after one that found it
    // broken, with the same values (the password stays in memory for that, never shown).
    ReconnectingSession::Opener opener;
    switch (m_settings.kind) {
    case DatabaseSettings::Kind::Embedded:
        if (OwnerOnlyFile::othersMayRead(m_settings.file))
            qWarning().noquote() << QStringLiteral("The database file %1 can be read by other users of this computer "
                                                   "(fingerprints, photos): chmod 600 it.")
                                        .arg(m_settings.file);
        opener = [file = m_settings.file, host = m_hostName] { return asSession(EmbeddedConnection::open(file, host)); };
        break;
    case DatabaseSettings::Kind::SqlServer:
    case DatabaseSettings::Kind::PostgreSql: {
        DatabaseSettings target = m_settings;
        target.server = server;
        const ServerConnection::Timeouts timeouts;
        // libpq's sign-on timeout applies to each server of a list in turn.
        const int servers = int(server.count(QLatin1Char(','))) + 1;
        const int openDeadlineMs = (timeouts.loginSeconds * servers + 2) * 1000;
        const int callDeadlineMs = timeouts.querySeconds * 1000;
        opener = [target, database, user, password, host = m_hostName, timeouts, openDeadlineMs, callDeadlineMs] {
            return asSession(DeadlineSession::open(
                [=] { return asSession(ServerConnection::open(target, database, user, password, host, timeouts)); },
                openDeadlineMs, callDeadlineMs));
        };
        break;
    }
    }
    if (!opener)
        return Opened::failure(QStringLiteral("Unknown database kind."));
    Opened first = opener();
    if (!first.ok())
        return first;
    // A server is signed on to again in the background (a stalled one takes the sign-on's whole
    // timeout); the access that finds the session broken waits for that at most 2 s.
    const bool onServer = m_settings.kind != DatabaseSettings::Kind::Embedded;
    return Opened{std::make_unique<ReconnectingSession>(std::move(first.value), std::move(opener), onServer ? 3000 : 1000,
                                                        onServer ? 2000 : -1),
                  DbStatus::success()};
}

/*
 * Turns a comma-separated server setting into two parallel lists, hosts and ports, and joins each
 * back into comma-separated text. Parsing stops at the first bad entry, so a caller gets either
 * the whole list or a failure.
 */
#include "database/server/ServerHostList.h"

DbResult<ServerHostList> ServerHostList::parse(const QString &setting, int defaultPort)
{
    using Result = DbResult<ServerHostList>;
    ServerHostList list;
    const QStringList entries = setting.split(QLatin1Char(','));
    for (const QString &raw : entries) {
        const QString entry = raw.trimmed();
        QString host = entry;
        int port = defaultPort;
        // "host:port"; an IPv6 address has colons of its own and takes its port as "[addr]:port".
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        const bool bracketed = entry.startsWith(QLatin1Char('['));
        // A port is split off only at a lone colon or at one right after "]": "db1:5433" gives db1
        // and 5433, "[::1]:5433" gives ::1 and 5433, while a bare "fe80::1" stays whole and takes
        // defaultPort.
        if (colon > 0 && (entry.count(QLatin1Char(':')) == 1 || (bracketed && entry.at(colon - 1) == QLatin1Char(']')))) {
            bool ok = false;
            port = entry.mid(colon + 1).toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                return Result::failure(QStringLiteral("The DatabaseServer entry '%1' has no valid port.").arg(entry));
            host = entry.left(colon);
        }
        if (bracketed && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        // An empty setting splits into one empty entry and so fails here, as does a trailing
        // comma.
        if (host.isEmpty())
            return Result::failure(QStringLiteral("The DatabaseServer setting '%1' names an empty server.").arg(setting));
        list.hosts << host;
        list.ports << port;
    }
    return {list, DbStatus::success()};
}

QString ServerHostList::hostsText() const
{
    return hosts.join(QLatin1Char(','));
}

QString ServerHostList::portsText() const
{
    QStringList texts;
    for (int port : ports)
        texts << QString::number(port);
    return texts.join(QLatin1Char(','));
}

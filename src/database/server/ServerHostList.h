#pragma once

#include "database/DbStatus.h"

#include <QString>
#include <QStringList>

// The DatabaseServer setting read as one or more servers, "host[:port]" separated by commas
// (a primary and its standbys), each without a port on the kind's port: the lists as the
// PostgreSQL driver takes them (SERVER=h1,h2;PORT=p1,p2), which tries them in order.
struct ServerHostList
{
    QStringList hosts;
    QList<int> ports;

    // Fails naming the entry when one is empty or its port is not a number from 1 to 65535.
    static DbResult<ServerHostList> parse(const QString &setting, int defaultPort);

    QString hostsText() const; // "h1,h2"
    QString portsText() const; // "p1,p2"
};

#pragma once

#include "database/DatabaseSettings.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/server/ServerConnection.h"

#include <QTextStream>
#include <functional>

// One dtr-admin command on the administration of the embedded file or of a server: the commands
// open the database, report a failure to open it and hand over in the same way.
namespace AdminOnDatabase {

using Command = std::function<int(PayrollAdministration &)>;

// Runs command on the file's administration; 1, with the reason on err, when the file cannot be opened.
inline int onFile(const QString &path, const QString &hostName, QTextStream &err, const Command &command)
{
    auto opened = EmbeddedConnection::open(path, hostName);
    if (!opened.ok()) {
        err << "dtr-admin: " << opened.status.description() << Qt::endl;
        return 1;
    }
    SqlPayrollAdministration admin(*opened.value, DatabaseSettings::Kind::Embedded);
    return command(admin);
}

// Runs command on the server's administration; 1, with the reason on err, when it cannot be reached.
inline int onServer(const DatabaseSettings &settings, const QString &hostName, QTextStream &err, const Command &command)
{
    auto opened = ServerConnection::open(settings, settings.database, settings.user, settings.password, hostName);
    if (!opened.ok()) {
        err << "dtr-admin: " << opened.status.description() << Qt::endl;
        return 1;
    }
    SqlPayrollAdministration admin(*opened.value, settings.kind);
    return command(admin);
}

} // namespace AdminOnDatabase

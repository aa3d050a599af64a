#pragma once

#include "database/ConnectionOpener.h"
#include "database/DatabaseSettings.h"

// Opens the database that the settings name: the embedded file, or a server.
class DatabaseOpener : public ConnectionOpener
{
public:
    DatabaseOpener(DatabaseSettings settings, QString hostName);

    DbResult<std::unique_ptr<DbSession>> open(const QString &server, const QString &user,
                                                 const QString &database, const QString &password) override;

private:
    DatabaseSettings m_settings;
    QString m_hostName;
};

#pragma once

#include <QString>

// Where the PAYROLL database is and how to reach it. The password is a secret:
// never printed, logged or shown.
struct DatabaseSettings
{
    enum class Kind { Embedded, SqlServer, PostgreSql };

    Kind kind = Kind::Embedded;
    QString file;                 // the embedded file
    QString server;               // DatabaseServer: host name or address of a server
    int port = 0;                 // 0: the server kind's usual port
    QString user;                 // DatabaseUser
    QString password;             // DatabasePassword, read from an owner-only file or a credential
    QString database = QStringLiteral("PAYROLL");
    QString tdsVersion = QStringLiteral("7.4");
    QString odbcDriver;           // "": the kind's usual driver name
};

// "embedded", "sqlserver", "postgresql"; false for anything else.
bool parseDatabaseKind(const QString &text, DatabaseSettings::Kind *kind);
QString databaseKindName(DatabaseSettings::Kind kind);

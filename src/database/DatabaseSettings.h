#pragma once

#include <QString>

// Where the PAYROLL database is and how to reach it. The password is a secret:
// never printed, logged or shown.
struct DatabaseSettings
{
    enum class Kind { Embedded, SqlServer, PostgreSql };
    // How a server connection is protected: Verify encrypts and checks the server's certificate
    // against caFile and the server's name; Require encrypts without checking who answers; Off
    // sends everything in the clear and is only ever an explicit choice.
    enum class Tls { Verify, Require, Off };

    Kind kind = Kind::Embedded;
    QString file;                 // the embedded file
    QString server;               // DatabaseServer: host name or address of a server
    int port = 0;                 // 0: the server kind's usual port
    QString user;                 // DatabaseUser
    QString password;             // DatabasePassword, read from an owner-only file or a credential
    QString database = QStringLiteral("PAYROLL");
    QString tdsVersion = QStringLiteral("7.4");
    QString odbcDriver;           // "": the kind's usual driver name
    Tls tls = Tls::Verify;        // DatabaseTls
    QString templateKeyFile;      // TemplateKeyFile: the site key that seals the registered fingers
    QString caFile;               // DatabaseCaFile: the authority that signed the server's certificate
};

// "embedded", "sqlserver", "postgresql"; false for anything else.
bool parseDatabaseKind(const QString &text, DatabaseSettings::Kind *kind);
QString databaseKindName(DatabaseSettings::Kind kind);

// "verify", "require", "off"; false for anything else.
bool parseDatabaseTls(const QString &text, DatabaseSettings::Tls *tls);
QString databaseTlsName(DatabaseSettings::Tls tls);

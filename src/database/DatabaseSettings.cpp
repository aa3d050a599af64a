/*
 * Translates the database kind and TLS mode between setting texts and enum values. Each parser
 * accepts the names its counterpart writes, so a new enum value needs a branch in both.
 */
#include "database/DatabaseSettings.h"

// Surrounding spaces and case do not matter: " SqlServer " is read as SqlServer. For an unknown or
// empty text it returns false and leaves *kind as it was, so a default set beforehand survives.
bool parseDatabaseKind(const QString &text, DatabaseSettings::Kind *kind)
{
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("embedded"))
        *kind = DatabaseSettings::Kind::Embedded;
    else if (name == QLatin1String("sqlserver"))
        *kind = DatabaseSettings::Kind::SqlServer;
    else if (name == QLatin1String("postgresql"))
        *kind = DatabaseSettings::Kind::PostgreSql;
    else
        return false;
    return true;
}

QString databaseKindName(DatabaseSettings::Kind kind)
{
    switch (kind) {
    case DatabaseSettings::Kind::Embedded: return QStringLiteral("embedded");
    case DatabaseSettings::Kind::SqlServer: return QStringLiteral("sqlserver");
    case DatabaseSettings::Kind::PostgreSql: return QStringLiteral("postgresql");
    }
    // Reached only by a value outside the enum; the result is a null string.
    return {};
}

// Same contract as parseDatabaseKind(): *tls is written only on success.
bool parseDatabaseTls(const QString &text, DatabaseSettings::Tls *tls)
{
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("verify"))
        *tls = DatabaseSettings::Tls::Verify;
    else if (name == QLatin1String("require"))
        *tls = DatabaseSettings::Tls::Require;
    else if (name == QLatin1String("off"))
        *tls = DatabaseSettings::Tls::Off;
    else
        return false;
    return true;
}

QString databaseTlsName(DatabaseSettings::Tls tls)
{
    switch (tls) {
    case DatabaseSettings::Tls::Verify: return QStringLiteral("verify");
    case DatabaseSettings::Tls::Require: return QStringLiteral("require");
    case DatabaseSettings::Tls::Off: return QStringLiteral("off");
    }
    return {};
}

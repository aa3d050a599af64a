#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbStatus.h"

#include <QString>

// Builds the DSN-less ODBC connection string of a server database so that no
// setting can add or change a keyword. A value is braced by the ODBC rules (a
// "}" inside is doubled) wherever the driver reads braces: every value for
// FreeTDS; the driver name and the password for psqlODBC, which takes its
// other values as they stand and so cannot carry ";", "{" or "}" in them.
// DatabaseTls decides encryption: PostgreSQL verify-full (DatabaseCaFile, else
// libpq's default root certificate) or require, both answering only SCRAM bound
// to the TLS session; SQL Server encryption required. Off is plain text.
namespace OdbcConnectionString {

// The value in braces: "{" + value with every "}" doubled + "}".
QString quoted(const QString &value);

// The driver the kind uses when the settings name none: "FreeTDS" or "PostgreSQL Unicode".
QString defaultDriver(DatabaseSettings::Kind kind);

// The kind's usual port: 1433 or 5432.
int defaultPort(DatabaseSettings::Kind kind);

// The whole string for a server kind, ending in ";". hostName is sent as the
// workstation and application name (SQL Server's HOST_NAME()). Only the user
// and password given here are used, never the ones in settings. Fails, naming
// the setting but never showing the password, when a value cannot be carried.
DbResult<QString> build(const DatabaseSettings &settings, const QString &database, const QString &user,
                        const QString &password, const QString &hostName);

// The driver's sign-on failure with what it means for this kiosk: a refused password request
// says that the password was withheld and why. Never adds the password.
QString explainFailure(const DatabaseSettings &settings, const QString &driverText);

} // namespace OdbcConnectionString

#pragma once

#include "database/DatabaseSettings.h"

#include <QStringList>

class QTextStream;

// dtr-admin's schema commands, on the embedded file or PostgreSQL alike:
//   schema                  the schema version, the steps that made it and the steps pending
//   upgrade                 applies the pending steps in order, each with its history row
//   upgrade --print-sql     (--server-kind sqlserver) writes the T-SQL upgrade script for sqlcmd
// and the version check every other command makes before it touches the database.
namespace SchemaCommands {

// True when args (the command and its arguments) is one of these commands.
bool handles(const QStringList &args);

// Runs the command; 0 when it completed, 1 with the reason on err, 2 for arguments it does not
// understand. settings.kind Embedded: settings.file is the database.
int run(const DatabaseSettings &settings, const QString &hostName, QStringList args, const QString &programVersion,
        QTextStream &out, QTextStream &err);

// The check before any other command: 0 when this program may work on the database, else 1
// with the reason on err (an older schema: "run dtr-admin upgrade").
int checkVersion(const DatabaseSettings &settings, const QString &hostName, QTextStream &err);

// The usage lines of these commands.
extern const char kUsage[];

} // namespace SchemaCommands

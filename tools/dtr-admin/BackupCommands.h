#pragma once

#include "database/DatabaseSettings.h"

#include <QStringList>

class QTextStream;

// dtr-admin's backup and restore:
//   backup FILE    the embedded file: a consistent copy while kiosks write; a server: the command to use
//   restore FILE   the embedded file: FILE's content put into the live database; a server: the command
namespace BackupCommands {

// True when args (the command and its words) is one of these commands.
bool handles(const QStringList &args);

// Runs the command on the embedded file; 0 on success, 1 on failure (told on err), 2 on bad usage.
int runOnFile(const QString &path, const QString &hostName, const QStringList &args, QTextStream &out,
              QTextStream &err);
// Prints the server's own tool's command for it (never with the password); returns like runOnFile.
int runOnServer(const DatabaseSettings &settings, const QStringList &args, QTextStream &out);

// The usage lines of these commands.
extern const char kUsage[];

} // namespace BackupCommands

#pragma once

#include "database/DatabaseSettings.h"

#include <QStringList>

class QTextStream;

// The EDP office's commands of dtr-admin (employee list|add|edit|remove,
// department ..., terminal list|remove, punches, timesheet) through the
// administration interface, on the embedded file or a server alike.
namespace OfficeCommands {

// True when args (the command and its words) is one of these commands.
bool handles(const QStringList &args);

// Runs the command on the embedded file; 0 on success, 1 on failure (told on err), 2 on bad usage.
int runOnFile(const QString &path, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err);
// Runs the command on the server of settings; returns like runOnFile.
int runOnServer(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out,
                QTextStream &err);

// The usage lines of these commands.
const char *usage();

} // namespace OfficeCommands

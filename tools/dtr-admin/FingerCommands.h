#pragma once

#include "database/DatabaseSettings.h"

#include <QStringList>

class QTextStream;

// dtr-admin's registered-finger commands, on the embedded file or a server alike:
//   enroll EMPNUM --finger N --reader libfprint|simulated [--reader-socket PATH] [--impressions K] [--allow-duplicate]
//   enroll EMPNUM --finger N [--allow-duplicate] IMAGE...
//   fingers EMPNUM
//   fingers remove EMPNUM [--finger N]
namespace FingerCommands {

// True when args (the command and its arguments) is one of these commands.
bool handles(const QStringList &args);

// Runs the command; 0 when it completed, 1 with the reason on err when it could not (nothing
// was changed then), 2 with the usage for arguments it does not understand.
int run(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err);

// The usage lines of these commands.
extern const char kUsage[];

} // namespace FingerCommands

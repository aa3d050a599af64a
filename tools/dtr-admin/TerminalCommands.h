#pragma once

#include "database/DatabaseSettings.h"

#include <QStringList>

class PayrollAdministration;
class QTextStream;

// The commands of dtr-admin that watch the kiosks (terminals status, with --check and the
// monitoring file) and list or purge the attempts they refused, on the embedded file or a server.
namespace TerminalCommands {

// Exit statuses: 0 all is well, 1 a terminal needs attention (--check) or the command failed,
// 2 bad usage, 3 the database could not be reached or read: distinct, so that a monitoring
// system tells "a kiosk is stale" from "the check itself could not run".
constexpr int kAttention = 1;
constexpr int kUsageError = 2;
constexpr int kUnreachable = 3;

// True when args (the command and its words) is one of these commands.
bool handles(const QStringList &args);

// Runs the command on admin; returns one of the statuses above.
int run(PayrollAdministration &admin, QStringList args, QTextStream &out, QTextStream &err);
// Runs the command on the embedded file; returns like run.
int runOnFile(const QString &path, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err);
// Runs the command on the server of settings; returns like run.
int runOnServer(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out,
                QTextStream &err);

// The usage lines of these commands.
const char *usage();

} // namespace TerminalCommands

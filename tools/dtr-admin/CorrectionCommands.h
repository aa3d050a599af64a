#pragma once

#include "database/DatabaseSettings.h"

#include <QStringList>

class PayrollAdministration;
class QTextStream;

// The commands of dtr-admin for corrections of the punches, locked periods and the audit trail
// (correction ..., period ..., audit) through the administration interface, on the embedded file
// or a server alike.
namespace CorrectionCommands {

// True when args (the command and its words) is one of these commands.
bool handles(const QStringList &args);

// Runs the command on admin; 0 on success, 1 on failure (told on err), 2 on bad usage.
int run(PayrollAdministration &admin, QStringList args, QTextStream &out, QTextStream &err);
// Runs the command on the embedded file; returns like run.
int runOnFile(const QString &path, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err);
// Runs the command on the server of settings; returns like run.
int runOnServer(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out,
                QTextStream &err);

// The usage lines of these commands.
const char *usage();

} // namespace CorrectionCommands

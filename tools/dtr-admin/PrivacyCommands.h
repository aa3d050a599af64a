#pragma once

#include "database/DatabaseSettings.h"

#include <QStringList>

class QTextStream;

// dtr-admin's privacy commands, on the embedded file or a server alike:
//   privacy encrypt                        seal every plain stored finger under the site's key
//   privacy rotate-key --new-key-file F    seal every finger under the key of F (the old key still
//                                          given as TemplateKeyFile); interrupted, it is run again
namespace PrivacyCommands {

bool handles(const QStringList &args);

// 0 when it completed, 1 with the reason on err, 2 for arguments it does not understand.
int run(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err);

// After init or demo made a new embedded file: a new key beside it (or at TemplateKeyFile) unless
// one is there, and every stored finger sealed under it. 0, or 1 with the reason on err.
int protectNewFile(const DatabaseSettings &settings, const QString &hostName, QTextStream &out, QTextStream &err);

extern const char kUsage[];

} // namespace PrivacyCommands

#pragma once

#include <QString>

// Whether a file that decides where the kiosk sends its password (the settings
// file) can be trusted: only its owner or root may change it, and the same for
// every folder on its way from the root, since whoever may rename entries in a
// folder may put a file of their own in its place. A folder with the sticky
// bit (such as /tmp) protects the entries of others and is accepted.
namespace TrustedFile {

// "" when trusted; otherwise why not, naming the file or the folder at fault.
// what names the file in the message ("settings file").
QString untrustedReason(const QString &path, const QString &what);

} // namespace TrustedFile

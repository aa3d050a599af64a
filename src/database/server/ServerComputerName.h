#pragma once

#include <QString>

// The computer's name as a PostgreSQL session carries it in its application name during the
// calls that tell the calling computer (ServerConnection::callAsThisComputer). The server cuts an
// application name at 63 bytes and turns anything but printable ASCII into "?", so a name that
// would not arrive intact travels as a tag that the terminal procedure computes as well
// (dtr_computer_tag in sql/postgresql/procedures.sql): "dtr~" and the MD5 in hex of the name,
// A-Z folded to a-z, in UTF-8. Sites' own versions of those procedures that read the application
// name keep working for every ordinary host name, which travels as it stands.
namespace ServerComputerName {

// hostName itself when it is at most 63 bytes of letters, digits, ".", "_" and "-"; the tag otherwise.
QString applicationName(const QString &hostName);

// The application name a session starts with: the program's own ("dtr-kiosk", "dtr-manager"),
// the same on every computer, or "dtr" when the program's name would not arrive intact.
QString programName();

} // namespace ServerComputerName

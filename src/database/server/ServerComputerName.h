#pragma once

#include <QString>

// The computer's name as a PostgreSQL session carries it in its application name, a start-up
// parameter that PgBouncer keeps for each client even in transaction mode. The server cuts an
// application name at 63 bytes and turns anything but printable ASCII into "?", so a name that
// would not arrive intact travels as a tag that the terminal procedure computes as well
// (dtr_computer_tag in sql/postgresql/procedures.sql): "dtr~" and the MD5 in hex of the name,
// A-Z folded to a-z, in UTF-8. Sites' own procedures that read the application name keep working
// for every ordinary host name, which travels as it stands.
namespace ServerComputerName {

// hostName itself when it is at most 63 bytes of letters, digits, ".", "_" and "-"; the tag otherwise.
QString applicationName(const QString &hostName);

} // namespace ServerComputerName

#pragma once

#include <QByteArray>
#include <QString>

// Keeps the database password out of places it could leak from after use.
namespace SecretMemory {

// Makes the process not dumpable (no core file, no ptrace by other processes
// of the same user) from now on, as it holds a secret. Never fails visibly:
// on a system without prctl nothing changes.
void keepOutOfCoreDumps();

// Overwrites the characters of secret where it is the only holder of them,
// then empties it. Copies elsewhere (implicitly shared ones included) are
// left as they are.
void wipe(QString &secret);

// The same for bytes (a secret as read from its file).
void wipe(QByteArray &secret);

} // namespace SecretMemory

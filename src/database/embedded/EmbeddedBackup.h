#pragma once

#include "database/DbStatus.h"

#include <QString>

class EmbeddedConnection;

// Copies between the live embedded PAYROLL file and a backup file through SQLite's online backup
// interface, never by copying or moving files: a plain copy misses what is still in the live file's
// write-ahead log, and a file moved over the live one is read with the old file's log.
class EmbeddedBackup
{
public:
    // Writes a consistent copy of the database that live has open to a new file at target (owner
    // only), as of one moment, while other connections and processes keep writing. Fails when
    // target exists; nothing is left at target then.
    static DbStatus copyTo(EmbeddedConnection &live, const QString &target);

    // Replaces the whole content of the database that live has open with that of source (a sound
    // PAYROLL file, checked first), as one write transaction of the live database: every connection
    // of every process sees the restored content at its next read, and the log stays the live
    // file's own. Fails, changing nothing, when source is not such a file.
    static DbStatus restoreFrom(EmbeddedConnection &live, const QString &source);
};

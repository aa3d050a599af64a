#pragma once

#include "database/embedded/EmbeddedFileIdentity.h"

#include <QString>
#include <memory>

// Copies the write-ahead log into the database file (a PASSIVE checkpoint) at a fixed interval, on
// a thread and a connection of its own. The connections that save punches leave checkpoints to it
// (wal_autocheckpoint off): otherwise the commit that crosses the log's threshold writes the log's
// pages into the file and syncs it before the punch is reported saved. A PASSIVE checkpoint waits
// for nobody, so a punch is never held up by it either. Checkpoints stop once the path names a file
// other than the one given.
class EmbeddedCheckpointer
{
public:
    static constexpr int kDefaultIntervalMs = 1000;

    EmbeddedCheckpointer(const QString &path, const EmbeddedFileIdentity &file, int intervalMs = kDefaultIntervalMs);
    // Stops the thread (waiting for a checkpoint under way) and closes its connection.
    ~EmbeddedCheckpointer();

    EmbeddedCheckpointer(const EmbeddedCheckpointer &) = delete;
    EmbeddedCheckpointer &operator=(const EmbeddedCheckpointer &) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

#pragma once

#include "common/Status.h"

#include <QString>

// One kiosk process owns a punch journal: an exclusive lock on a file beside it, which the
// system lets go of when the process ends however it ends (kill -9 included), so a stale lock
// never blocks the next start. A second process on the same journal is refused with the holder's
// process id, so that no punch is ever forwarded by two processes.
class JournalLock
{
public:
    JournalLock() = default;
    ~JournalLock();
    JournalLock(const JournalLock &) = delete;
    JournalLock &operator=(const JournalLock &) = delete;

    // Takes the lock of the journal at journalPath (the lock file is journalPath + ".lock",
    // created owner-only); fails at once, naming the file and the holder, when it is held.
    Status acquire(const QString &journalPath);
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

#pragma once

#include "common/Status.h"
#include "kiosk/offline/PunchForwarder.h"

#include <QString>

#include <memory>

class BackgroundWorker;
class JournalLock;
class KeptPunches;
class LocalClock;

// Everything the kiosk needs to keep punches while the server is away (OfflinePunches=on): the
// journal's lock for this process, the window's side of the journal, and the forwarder on the one
// background thread with its own connection, run every few seconds and whenever a punch was kept.
class OfflineKiosk
{
public:
    struct Options
    {
        QString stateFolder;
        int journalLimit = 20000;
        int clockOffsetLimitSeconds = 120;
        int forwardEveryMs = 2000;
    };

    ~OfflineKiosk();

    // Fails (naming the journal) when another process owns it or it cannot be opened; a damaged
    // journal kept aside is logged, and a new one begun.
    static DbResult<std::unique_ptr<OfflineKiosk>> start(const Options &options, PunchForwarder::SessionOpener opener);

    KeptPunches &kept() { return *m_kept; }

private:
    OfflineKiosk();

    std::unique_ptr<JournalLock> m_lock;
    std::unique_ptr<LocalClock> m_clock;
    std::unique_ptr<KeptPunches> m_kept;
    std::unique_ptr<BackgroundWorker> m_worker;
    std::unique_ptr<PunchForwarder> m_forwarder; // made, used and destroyed on the worker's thread
};

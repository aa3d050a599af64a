#pragma once

#include "common/Status.h"
#include "database/TimeKeepingDatabase.h"
#include "kiosk/offline/PunchForwarder.h"

#include <QString>

#include <memory>

class BackgroundWorker;
class CacheRefresher;
class DecisionCache;
class JournalLock;
class KeptPunches;
class LocalClock;

// Everything the kiosk needs to keep punches while the server is away (OfflinePunches=on): the
// journal's lock for this process, the window's side of the journal, and the forwarder on the one
// background thread with its own connection, run every few seconds and whenever a punch was kept;
// the decision cache, loaded at start and refreshed on the same thread.
class OfflineKiosk
{
public:
    struct Options
    {
        QString stateFolder;
        int journalLimit = 20000;
        int clockOffsetLimitSeconds = 120;
        int forwardEveryMs = 2000;
        // The decision cache: the site's master table, how often its changes are fetched, and
        // how often it is loaded whole.
        EmployeeTable employeeTable = EmployeeTable::tbcMaster;
        int cacheRefreshEveryMs = 5 * 60 * 1000;
        int cacheFullEveryHours = 24;
    };

    ~OfflineKiosk();

    // Fails (naming the journal) when another process owns it or it cannot be opened; a damaged
    // journal kept aside is logged, and a new one begun.
    static DbResult<std::unique_ptr<OfflineKiosk>> start(const Options &options, PunchForwarder::SessionOpener opener);

    KeptPunches &kept() { return *m_kept; }
    // The window's reading side of the decision cache.
    DecisionCache &decisions() { return *m_decisions; }
    // A punch the server confirmed to the window: the cache's last punch of the employee, in the background.
    void noteSaved(const HandPunch &punch);
    // The kiosk's one background thread: the kiosk's other background work (its reports) runs there too.
    BackgroundWorker &worker() { return *m_worker; }

private:
    OfflineKiosk();

    std::unique_ptr<JournalLock> m_lock;
    std::unique_ptr<LocalClock> m_clock;
    std::unique_ptr<KeptPunches> m_kept;
    std::unique_ptr<BackgroundWorker> m_worker;
    std::unique_ptr<PunchForwarder> m_forwarder; // made, used and destroyed on the worker's thread
    std::unique_ptr<CacheRefresher> m_refresher; // the same
    std::unique_ptr<DecisionCache> m_decisions;
};

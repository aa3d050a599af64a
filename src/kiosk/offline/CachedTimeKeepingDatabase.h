#pragma once

#include "database/TimeKeepingDatabase.h"

#include <functional>

class DecisionCache;
class PunchJournal;

// The kiosk's database while punches may be kept on it: every access goes to the server; when the
// server cannot be reached (the access failed and the server does not even tell its time), the
// lookup, the registered fingers and the last punch answer from the decision cache instead. The
// last punch also takes the punches still waiting in the journal, which the server has not seen.
// A failure of a server that answers is its own answer and is passed on. Used on the window's
// thread only; the cache and the journal are that thread's own.
class CachedTimeKeepingDatabase : public TimeKeepingDatabase
{
public:
    // saved: a punch the server confirmed (for the cache's last punches); may be empty.
    CachedTimeKeepingDatabase(TimeKeepingDatabase &server, DecisionCache &cache, PunchJournal *journal,
                              std::function<void(const HandPunch &)> saved = {});

    DbResult<DbRecordSet> searchComputerName() override { return m_server.searchComputerName(); }
    DbResult<DbRecordSet> serverDateTime() override { return m_server.serverDateTime(); }
    bool serverClockIsLocal() const override { return m_server.serverClockIsLocal(); }
    DbResult<DbRecordSet> getEmployeeLogs2(const QString &empNum, const QString &fromDate,
                                           const QString &toDate) override
    {
        return m_server.getEmployeeLogs2(empNum, fromDate, toDate);
    }
    DbResult<DbRecordSet> lookupEmployee(EmployeeTable table, EmployeeKey key, const QString &empNum) override;
    DbResult<DbRecordSet> getEmployeeLastHandPunch(const QString &empNum) override;
    DbStatus saveHandPunch(const HandPunch &punch) override;
    DbResult<bool> handPunchStored(const QString &punchId) override { return m_server.handPunchStored(punchId); }
    PunchDelivery deliverHandPunch(const HandPunch &punch) override;
    DbStatus dtrInqueryInitialized(const QString &empNum, const QString &fromDate, const QString &toDate) override
    {
        return m_server.dtrInqueryInitialized(empNum, fromDate, toDate);
    }
    DbResult<DbRecordSet> dtrInquery(const QString &empNum) override { return m_server.dtrInquery(empNum); }
    DbResult<DbRecordSet> fingerPrints(const QString &empNum) override;

private:
    // After a failed access: true when the server does not answer at all.
    bool serverAway();
    DbResult<DbRecordSet> withJournal(const QString &empNum, DbResult<DbRecordSet> last);

    TimeKeepingDatabase &m_server;
    DecisionCache &m_cache;
    PunchJournal *m_journal;
    std::function<void(const HandPunch &)> m_saved;
};

/*
 * Wraps the server's database so that a failed read can be answered locally. Each such read asks
 * the server first, and only after a failure does serverAway() decide whether the cache may
 * answer. The last punch is then also compared with the journal, whether it came from the server
 * or the cache. Punches are delivered to the server alone, and a confirmed one is reported through
 * m_saved.
 */
#include "kiosk/offline/CachedTimeKeepingDatabase.h"

#include "database/PunchDateFormat.h"
#include "kiosk/offline/DecisionCache.h"
#include "kiosk/offline/PunchJournal.h"
#include "logging/LogCategories.h"

#include <QDebug>

CachedTimeKeepingDatabase::CachedTimeKeepingDatabase(TimeKeepingDatabase &server, DecisionCache &cache,
                                                     PunchJournal *journal, std::function<void(const HandPunch &)> saved)
    : m_server(server), m_cache(cache), m_journal(journal), m_saved(std::move(saved))
{
}

// Costs another call to the server, so the callers test their own result first and come here only
// after a failure.
bool CachedTimeKeepingDatabase::serverAway()
{
    return !m_server.serverDateTime().ok();
}

DbResult<DbRecordSet> CachedTimeKeepingDatabase::lookupEmployee(EmployeeTable table, EmployeeKey key,
                                                                const QString &empNum)
{
    DbResult<DbRecordSet> found = m_server.lookupEmployee(table, key, empNum);
    if (found.ok() || !serverAway())
        return found;
    const DbResult<DbRecordSet> cached = m_cache.lookupEmployee(table, key, empNum);
    // The caller gets the server's failure, not the cache's, which is only logged.
    if (!cached.ok()) {
        qCWarning(lcKiosk).noquote() << "The server is away and the kiosk's cache has no answer:" << cached.status.description();
        return found;
    }
    return cached;
}

DbResult<DbRecordSet> CachedTimeKeepingDatabase::fingerPrints(const QString &empNum)
{
    DbResult<DbRecordSet> rows = m_server.fingerPrints(empNum);
    if (rows.ok() || !serverAway())
        return rows;
    const DbResult<DbRecordSet> cached = m_cache.fingerPrints(empNum);
    return cached.ok() ? cached : rows;
}

DbResult<DbRecordSet> CachedTimeKeepingDatabase::getEmployeeLastHandPunch(const QString &empNum)
{
    DbResult<DbRecordSet> last = m_server.getEmployeeLastHandPunch(empNum);
    if (!last.ok() && serverAway()) {
        const DbResult<DbRecordSet> cached = m_cache.lastPunch(empNum);
        if (!cached.ok())
            return last;
        last = cached;
    }
    return last.ok() ? withJournal(empNum, std::move(last)) : last;
}

DbResult<DbRecordSet> CachedTimeKeepingDatabase::withJournal(const QString &empNum, DbResult<DbRecordSet> last)
{
    if (!m_journal)
        return last;
    // A punch kept on the kiosk and not yet forwarded is later than anything the server has of it.
    const auto kept = m_journal->newestPendingOf(empNum);
    // An unreadable journal fails the whole answer, since a newer punch might be waiting in it.
    if (!kept.ok())
        return DbResult<DbRecordSet>::failure(kept.status.description());
    if (!kept.value)
        return last;
    const QDateTime keptAt = PunchDateFormat::parseDateTime(kept.value->punch.dateTime);
    const QVariant known = last.value.isEmpty() ? QVariant() : last.value.value(0, QStringLiteral("Transdate"));
    // A known punch at 13:00 beats a kept one at 12:00; at equal times, or with no known punch,
    // the kept one is returned.
    if (known.isValid() && known.toDateTime() > keptAt)
        return last;
    // Built with named columns, so that callers can read Transdate and TransType by name as from
    // the server.
    DbRecordSet shaped({QStringLiteral("Transdate"), QStringLiteral("TransType"), QStringLiteral("Terminal")}, {});
    shaped.appendRow({keptAt, kept.value->punch.transType, kept.value->punch.terminal});
    return {shaped, DbStatus::success()};
}

// Goes through deliverHandPunch(), so that m_saved hears of punches saved this way too.
DbStatus CachedTimeKeepingDatabase::saveHandPunch(const HandPunch &punch)
{
    return deliverHandPunch(punch).status;
}

PunchDelivery CachedTimeKeepingDatabase::deliverHandPunch(const HandPunch &punch)
{
    const PunchDelivery delivery = m_server.deliverHandPunch(punch);
    if (delivery.saved() && m_saved)
        m_saved(punch);
    return delivery;
}

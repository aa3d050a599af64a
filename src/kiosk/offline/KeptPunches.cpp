/*
 * Puts each punch into the journal, takes it out once the server has answered, and tells the
 * caller whether others are still waiting. Failed removals are only logged, so the window's work
 * goes on, and wake() does nothing when no callback was given.
 */
#include "kiosk/offline/KeptPunches.h"

#include "kiosk/offline/PunchJournal.h"
#include "logging/LogCategories.h"

#include <QDebug>

KeptPunches::KeptPunches(std::unique_ptr<PunchJournal> journal, std::function<void()> wakeForwarder)
    : m_journal(std::move(journal)), m_wakeForwarder(std::move(wakeForwarder))
{
}

KeptPunches::~KeptPunches() = default;

Status KeptPunches::keep(const JournalPunch &punch)
{
    return m_journal->append(punch);
}

bool KeptPunches::hasBacklog(const QString &exceptPunchId)
{
    // Two are enough, since at most one can be the excepted punch: A alone with A excepted means
    // no backlog, while A and B means there is one.
    const auto pending = m_journal->pending(2);
    if (!pending.ok())
        return true; // unreadable: the forwarder's to sort out, in order
    for (const JournalPunch &p : pending.value)
        if (p.punch.punchId != exceptPunchId)
            return true;
    return false;
}

void KeptPunches::delivered(const QString &punchId)
{
    const Status removed = m_journal->remove(punchId);
    // Left in the journal, it is forwarded again later and found stored by its id: no double.
    if (!removed.ok())
        qCWarning(lcKiosk).noquote() << "A saved punch stays in the journal until the forwarder confirms it:"
                                     << removed.description();
}

void KeptPunches::refusedAtOnce(const QString &punchId)
{
    const Status removed = m_journal->remove(punchId);
    if (!removed.ok())
        qCWarning(lcKiosk).noquote() << "A refused punch could not be taken out of the journal:" << removed.description();
}

void KeptPunches::wake()
{
    if (m_wakeForwarder)
        m_wakeForwarder();
}

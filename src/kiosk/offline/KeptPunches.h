#pragma once

#include "common/Status.h"
#include "kiosk/offline/JournalPunch.h"

#include <functional>
#include <memory>

class PunchJournal;

// The window's side of the punches kept on the kiosk: every punch goes into the journal before it
// is sent; the one the server confirms at once leaves it again, and the rest are the background
// forwarder's, which wake() calls on. Used on the window's thread only.
class KeptPunches
{
public:
    KeptPunches(std::unique_ptr<PunchJournal> journal, std::function<void()> wakeForwarder);
    ~KeptPunches();

    // Writes the punch to the journal (synced to the disk) before anything is sent.
    Status keep(const JournalPunch &punch);
    // True while an earlier punch waits to be forwarded: a new one then goes behind it, so that
    // the server receives them in the order made.
    bool hasBacklog(const QString &exceptPunchId);
    // The server confirmed the punch (leaves the journal), or refused it at once (the kiosk says so
    // as for any failed save: not kept either).
    void delivered(const QString &punchId);
    void refusedAtOnce(const QString &punchId);
    void wake();

    // False until the kiosk's clock was synchronised with the server's (a kiosk started cut off).
    bool clockSynchronised() const { return m_clockSynchronised; }
    void setClockSynchronised(bool synchronised) { m_clockSynchronised = synchronised; }

    PunchJournal &journal() { return *m_journal; }

private:
    std::unique_ptr<PunchJournal> m_journal;
    std::function<void()> m_wakeForwarder;
    bool m_clockSynchronised = true;
};

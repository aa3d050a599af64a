#pragma once

#include "common/Status.h"
#include "database/DbStatus.h"
#include "kiosk/offline/JournalPunch.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

// The kiosk's write-ahead journal of punches: a SQLite file of its owner alone in the kiosk's
// state folder. A punch is written (and synced to the disk) before it is sent, and leaves the
// journal only once the server has confirmed its id; a punch the server refuses stays, listed as
// refused. Each thread opens its own PunchJournal on the file (the window's thread appends, the
// worker forwards); the process holds the file's JournalLock.
class PunchJournal
{
public:
    static inline const QString kFileName = QStringLiteral("punch-journal.db");
    static inline const QString kFull =
        QStringLiteral("The kiosk's punch journal is full: the punch was not recorded. Please contact EDP.");

    struct Backlog
    {
        int pending = 0;
        int refused = 0;
        QDateTime oldestPending; // null without a pending punch
    };

    ~PunchJournal();
    PunchJournal(const PunchJournal &) = delete;
    PunchJournal &operator=(const PunchJournal &) = delete;

    // Opens (creating owner-only) the journal at path. capacity bounds the punches kept (pending
    // and refused): a full journal refuses new punches. checkIntegrity: a file that is not a sound
    // journal is refused with a message naming it, renamed aside (never overwritten) and a new one
    // begun; the message is in *setAside then.
    static DbResult<std::unique_ptr<PunchJournal>> open(const QString &path, int capacity, bool checkIntegrity,
                                                         QString *setAside = nullptr);

    const QString &path() const { return m_path; }

    // Writes the punch and syncs it to the disk; fails (kFull when full) without keeping it.
    DbStatus append(const JournalPunch &punch);
    // The pending punches in the order made, at most limit.
    DbResult<QList<JournalPunch>> pending(int limit);
    // The server confirmed the id: the punch leaves the journal.
    DbStatus remove(const QString &punchId);
    // The same for many at once, in one transaction.
    DbStatus remove(const QStringList &punchIds);
    // For the forwarder's connection: its writes (removals, marks) are not synced one by one. A
    // removal lost to a power cut only sends that punch again, which the server finds stored.
    DbStatus relaxSync();
    // The server refused it: kept, listed with the reason, no longer forwarded.
    DbStatus markRefused(const QString &punchId, const QString &reason);
    // One more send ended without the server's answer.
    DbStatus noteAttempt(const QString &punchId);
    DbResult<QList<JournalPunch>> refused();
    DbResult<Backlog> backlog();
    // The employee's newest pending punch (the 15-minute rule and the repeat question while cut off).
    DbResult<std::optional<JournalPunch>> newestPendingOf(const QString &empNum);

private:
    PunchJournal(QString connectionName, QString path, int capacity);
    DbResult<QList<JournalPunch>> select(const QString &where, const QVariantList &values, int limit);

    QString m_connectionName;
    QString m_path;
    int m_capacity;
};

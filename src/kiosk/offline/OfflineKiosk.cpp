/*
 * Builds the offline side of the kiosk in a fixed order and takes it down again. start() claims
 * the journal's lock, opens the journal and the window's cache on the calling thread, then makes
 * the forwarder and refresher on the worker's thread, where their work is posted or repeated from
 * then on. A failure at any step returns early and lets the destructor undo what was already made.
 */
#include "kiosk/offline/OfflineKiosk.h"

#include "kiosk/background/BackgroundWorker.h"
#include "kiosk/offline/CacheRefresher.h"
#include "kiosk/offline/DecisionCache.h"
#include "kiosk/offline/JournalLock.h"
#include "kiosk/offline/KeptPunches.h"
#include "kiosk/offline/PunchJournal.h"
#include "logging/LogCategories.h"
#include "platform/SystemLocalClock.h"

#include <QDebug>
#include <QDir>
#include <QFile>

OfflineKiosk::OfflineKiosk() = default;

OfflineKiosk::~OfflineKiosk()
{
    // Null when start() failed before the worker was made.
    if (m_worker) {
        // The forwarder's connection ends on its own thread, after the pass under way.
        m_worker->run([this] {
            m_forwarder.reset();
            m_refresher.reset();
        });
        // The worker goes before the remaining members are destroyed, so no posted work can meet a
        // half-destroyed object. m_lock is declared first and therefore released last, after the
        // journal is closed.
        m_worker.reset();
    }
}

DbResult<std::unique_ptr<OfflineKiosk>> OfflineKiosk::start(const Options &options, PunchForwarder::SessionOpener opener)
{
    using Result = DbResult<std::unique_ptr<OfflineKiosk>>;
    std::unique_ptr<OfflineKiosk> kiosk(new OfflineKiosk);
    if (!QDir().mkpath(options.stateFolder))
        return Result::failure(QStringLiteral("The kiosk's state folder %1 cannot be created.").arg(options.stateFolder));
    // Narrowed before the lock, journal and cache files are made inside; mkpath() leaves the
    // permissions of an existing folder unchanged.
    QFile::setPermissions(options.stateFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = QDir(options.stateFolder).filePath(PunchJournal::kFileName);
    kiosk->m_lock = std::make_unique<JournalLock>();
    // Must come before the journal is opened, since opening may set a damaged file aside, which
    // must not happen to a journal another process is using.
    const Status locked = kiosk->m_lock->acquire(path);
    if (!locked.ok())
        return Result::failure(locked.description());
    QString setAside;
    auto journal = PunchJournal::open(path, options.journalLimit, true, &setAside);
    // Logged before the result is checked, so the notice is not lost when opening fails as well.
    if (!setAside.isEmpty())
        qCCritical(lcKiosk).noquote() << setAside;
    if (!journal.ok())
        return Result::failure(journal.status.description());

    kiosk->m_clock = std::make_unique<SystemLocalClock>();
    kiosk->m_worker = std::make_unique<BackgroundWorker>();
    PunchForwarder::Options forwarding;
    forwarding.journalPath = path;
    forwarding.journalCapacity = options.journalLimit;
    forwarding.clockOffsetLimitSeconds = options.clockOffsetLimitSeconds;
    // The callbacks outlive this function, so they hold the object's plain address, which stays
    // the same when the unique_ptr is moved into the result.
    OfflineKiosk *self = kiosk.get();
    // A punch forwarded is the employee's newest the cache knows of (both on the worker's thread).
    forwarding.confirmed = [self](const JournalPunch &punch) {
        if (self->m_refresher)
            self->m_refresher->notePunch(punch.punch);
    };
    CacheRefresher::Options caching;
    caching.cachePath = QDir(options.stateFolder).filePath(DecisionCache::kFileName);
    caching.employeeTable = options.employeeTable;
    caching.fullEveryHours = options.cacheFullEveryHours;
    // This connection is for the window's reads; the refresher is given only the path, because a
    // Qt database connection may be used only on the thread that made it.
    auto decisions = DecisionCache::open(caching.cachePath);
    if (!decisions.ok())
        return Result::failure(decisions.status.description());
    kiosk->m_decisions = std::move(decisions.value);
    DbStatus made;
    // The work refers to this function's locals and its outcome is read right after, so it must be
    // run to its end here and not posted.
    kiosk->m_worker->run([&] {
        auto forwarder = PunchForwarder::make(forwarding, opener, *self->m_clock);
        made = forwarder.status;
        self->m_forwarder = std::move(forwarder.value);
        if (!made.ok())
            return;
        auto refresher = CacheRefresher::make(caching, opener);
        made = refresher.status;
        self->m_refresher = std::move(refresher.value);
    });
    if (!made.ok())
        return Result::failure(made.description());
    BackgroundWorker *worker = self->m_worker.get();
    kiosk->m_worker->every(options.forwardEveryMs, [self] { self->m_forwarder->forwardPending(); });
    // Posted so that the window does not wait for the server while punches are being sent.
    kiosk->m_kept = std::make_unique<KeptPunches>(std::move(journal.value), [worker, self] {
        worker->post([self] {
            self->m_forwarder->tryNow();
            self->m_forwarder->forwardPending();
        });
    });
    // Whatever an earlier run left is sent as soon as the server answers; then the cache is loaded
    // (whole when due) and refreshed from then on.
    worker->post([self] { self->m_forwarder->forwardPending(); });
    worker->post([self] { self->m_refresher->refresh(); });
    kiosk->m_worker->every(options.cacheRefreshEveryMs, [self] { self->m_refresher->refresh(); });
    return Result{std::move(kiosk), DbStatus::success()};
}

void OfflineKiosk::noteSaved(const HandPunch &punch)
{
    // The punch is captured as a copy because the caller's may be gone by the time the worker gets
    // to it.
    m_worker->post([this, punch] {
        if (m_refresher)
            m_refresher->notePunch(punch);
    });
}

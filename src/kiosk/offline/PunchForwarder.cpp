/*
 * Drains the journal to the server in batches: forwardPending reads pending punches, connects on
 * demand, measures the clock difference and delivers each punch with that difference attached. The
 * outcome decides what happens next: saved punches are collected and removed together, refused
 * ones are marked, and a missing answer ends the pass and starts a pause. The journal holds all
 * progress, so a pass can stop at any punch and the next one resumes from what is still pending.
 * The pause and the measured offset are kept between passes.
 */
#include "kiosk/offline/PunchForwarder.h"

#include "database/ReconnectingSession.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "kiosk/offline/PunchJournal.h"
#include "logging/LogCategories.h"
#include "platform/LocalClock.h"

#include <QDebug>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kBatch = 200;
const QString kBeforeSync = QStringLiteral("Made before the kiosk's clock was synchronised with the server's.");
} // namespace

// Only a reference to the clock is kept, so the clock must outlive the forwarder. The object is
// not usable until make() has given it a journal.
PunchForwarder::PunchForwarder(const Options &options, SessionOpener opener, const LocalClock &clock)
    : m_options(options), m_opener(std::move(opener)), m_clock(clock)
{
}

// Defaulted here because the header only forward-declares PunchJournal and SqlTimeKeepingDatabase,
// and unique_ptr needs the complete types to delete them.
PunchForwarder::~PunchForwarder() = default;

DbResult<std::unique_ptr<PunchForwarder>> PunchForwarder::make(const Options &options, SessionOpener opener,
                                                               const LocalClock &clock)
{
    using Result = DbResult<std::unique_ptr<PunchForwarder>>;
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<PunchForwarder> forwarder(new PunchForwarder(options, std::move(opener), clock));
    // Opened without the integrity check, so this call never sets a journal aside.
    auto journal = PunchJournal::open(options.journalPath, options.journalCapacity, false);
    if (!journal.ok())
        return Result::failure(journal.status.description());
    forwarder->m_journal = std::move(journal.value);
    // Must follow open(), which sets this connection to full syncing.
    forwarder->m_journal->relaxSync();
    return Result{std::move(forwarder), DbStatus::success()};
}

DbStatus PunchForwarder::connect()
{
    if (m_database)
        return DbStatus::success();
    auto opened = m_opener ? m_opener() : DbResult<std::unique_ptr<DbSession>>::failure(QString());
    // An opener that reports success but hands over no session counts as a failure too.
    if (!opened.ok() || !opened.value)
        return opened.ok() ? DbStatus::failure(QStringLiteral("The database connection is not open.")) : opened.status;
    m_connection.DbConnection = std::move(opened.value);
    // Built on m_connection, so the session has to be in place first. The header declares
    // m_connection before m_database, which means the database object is destroyed before the
    // connection.
    m_database = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(m_connection));
    // No reconnection count equals -1, so the next measureClock() measures even if an offset is
    // already known.
    m_measuredAtReconnection = -1;
    return DbStatus::success();
}

void PunchForwarder::measureClock()
{
    const auto *session = dynamic_cast<const ReconnectingSession *>(m_connection.DbConnection.get());
    const int reconnection = session ? session->reconnections() : 0;
    // A changed reconnection count means a new connection, perhaps after a long outage, so the
    // offset is measured again. A session of another type counts as 0 and is measured once.
    if (m_clockOffset && reconnection == m_measuredAtReconnection)
        return;
    const QDateTime before = m_clock.now();
    const DbResult<DbRecordSet> server = m_database->serverDateTime();
    const QDateTime after = m_clock.now();
    // A failed measurement keeps the earlier offset and leaves m_measuredAtReconnection alone, so
    // the next batch tries again.
    if (!server.ok() || server.value.isEmpty())
        return;
    const QDateTime serverTime = server.value.value(0, 0).toDateTime();
    if (!serverTime.isValid())
        return;
    // The kiosk's clock at the middle of the round trip, against the server's (whole seconds).
    const QDateTime kiosk = before.addMSecs(before.msecsTo(after) / 2);
    // Positive when the kiosk is ahead. With calls at 10:00:00.0 and 10:00:00.4 the middle is
    // 10:00:00.2; a server time of 09:57:50 gives 130, which is over the default limit of 120.
    m_clockOffset = serverTime.secsTo(kiosk);
    m_measuredAtReconnection = reconnection;
    if (std::llabs(*m_clockOffset) > m_options.clockOffsetLimitSeconds)
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("The kiosk's clock (%1) is %2 s off the server's (%3): punches forwarded now are "
                              "flagged for the office to review.")
                   .arg(kiosk.toString(Qt::ISODate))
                   .arg(*m_clockOffset)
                   .arg(serverTime.toString(Qt::ISODate));
}

HandPunch PunchForwarder::withClockReview(const JournalPunch &kept) const
{
    // Works on a copy, so the journal's record stays as it was made. The offset is the one known
    // at forwarding, not at the time of the punch.
    HandPunch punch = kept.punch;
    if (m_clockOffset)
        punch.clockOffset = QString::number(-*m_clockOffset); // seconds the kiosk was behind the server
    // A punch made before synchronisation gets this note whatever the offset is now. Otherwise the
    // offset must exceed the limit: exactly 120 s with the default adds no note.
    if (kept.beforeClockSync)
        punch.clockReview = kBeforeSync;
    else if (m_clockOffset && std::llabs(*m_clockOffset) > m_options.clockOffsetLimitSeconds)
        punch.clockReview = QStringLiteral("The kiosk's clock was %1 s %2 the server's.")
                                .arg(std::llabs(*m_clockOffset))
                                .arg(*m_clockOffset > 0 ? QStringLiteral("ahead of") : QStringLiteral("behind"));
    return punch;
}

void PunchForwarder::pauseAfterFailure(const QString &reason)
{
    // With the defaults the pauses run 1, 2, 4, 8, 16, 32 and then 60 s, as 64 is cut to the
    // limit. After tryNow() or a completed pass the row starts again at 1 s.
    m_pauseMs = m_pauseMs <= 0 ? m_options.firstPauseMs : std::min(m_pauseMs * 2, m_options.longestPauseMs);
    m_sinceFailure.start();
    qCInfo(lcDatabase).noquote() << "Kept punches wait for the server (next try in" << m_pauseMs / 1000.0
                                 << "s):" << reason;
}

PunchForwarder::Pass PunchForwarder::forwardPending()
{
    Pass pass;
    if (m_pauseMs > 0 && m_sinceFailure.isValid() && m_sinceFailure.elapsed() < m_pauseMs) {
        pass.waited = true;
        return pass;
    }
    // Each round reads from the oldest pending punch again. That moves forward because handled
    // punches are removed or marked refused: 450 punches are read as 200, 200 and 50, and an empty
    // read ends the loop.
    for (;;) {
        const DbResult<QList<JournalPunch>> batch = m_journal->pending(kBatch);
        if (!batch.ok()) {
            qCCritical(lcDatabase).noquote() << "The punch journal cannot be read:" << batch.status.description();
            pass.reason = batch.status.description();
            return pass;
        }
        if (batch.value.isEmpty())
            break;
        // Reached only with something to send, so an empty journal opens no connection.
        const DbStatus connected = connect();
        if (!connected.ok()) {
            pass.serverAway = true;
            pass.reason = connected.description();
            pauseAfterFailure(pass.reason);
            return pass;
        }
        measureClock();
        // Confirmed punches leave the journal together at the end of the batch: one sync, not one each.
        QStringList confirmed;
        const auto removeConfirmed = [&] {
            const DbStatus removed = m_journal->remove(confirmed);
            if (!removed.ok())
                qCWarning(lcDatabase).noquote() << "Forwarded punches stay in the journal (sent again, found stored):"
                                                << removed.description();
            confirmed.clear();
        };
        for (const JournalPunch &kept : batch.value) {
            const PunchDelivery delivery = m_database->deliverHandPunch(withClockReview(kept));
            switch (delivery.outcome) {
            case PunchDelivery::Outcome::Saved:
                // Runs before the removal, so a stop in between can bring the same punch here
                // again on a later pass.
                if (m_options.confirmed)
                    m_options.confirmed(kept);
                confirmed << kept.punch.punchId;
                ++pass.delivered;
                break;
            case PunchDelivery::Outcome::Refused:
                qCWarning(lcDatabase).noquote()
                    << QStringLiteral("The server refused punch %1 (employee %2, %3) on forwarding: %4. It is kept on "
                                      "the kiosk, listed as refused.")
                           .arg(kept.punch.punchId, kept.punch.empNum, kept.punch.dateTime,
                                delivery.status.description());
                m_journal->markRefused(kept.punch.punchId, delivery.status.description());
                ++pass.refused;
                break;
            case PunchDelivery::Outcome::NoAnswer:
                // The punches confirmed earlier in this batch must go before the early return, or
                // the next pass would send them again. The unanswered one stays pending and is the
                // first to be tried next time.
                removeConfirmed();
                m_journal->noteAttempt(kept.punch.punchId);
                pass.serverAway = true;
                pass.reason = delivery.status.description();
                pauseAfterFailure(pass.reason);
                return pass;
            }
        }
        removeConfirmed();
    }
    // Only a pass that empties the pending list resets the pause. One that delivers some punches
    // and then gets no answer goes on doubling it.
    m_pauseMs = 0;
    return pass;
}

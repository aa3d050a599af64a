/*
 * Stamps a punch with one clock reading and a random id, then saves it by one of two routes.
 * Without a journal, the server's answer alone decides between Saved and Failed. With one, the
 * punch is written to the journal before anything is sent, so a punch that cannot be written there
 * fails unsent. After that an answer from the server settles it, while silence or a backlog leaves
 * it in the journal as Kept.
 */
#include "kiosk/PunchRecording.h"

#include "database/ControlCode.h"
#include "database/PunchDateFormat.h"
#include "database/TimeKeepingDatabase.h"
#include "kiosk/offline/KeptPunches.h"
#include "database/admin/MissingRight.h"
#include "platform/LocalClock.h"
#include "logging/LogCategories.h"

#include <QDebug>
#include <QUuid>

RecordedPunch PunchRecording::RecordPunch(const QString &E, TransactionKind Transaction) const
{
    using Outcome = RecordedPunch::Outcome;
    const QString code = transactionCode(Transaction);
    // One reading serves the date text, the control code and the journal's madeAt, so the three
    // cannot disagree.
    const QDateTime now = m_clock.now();
    // The punch's identity from the moment it is made: a save whose answer is lost is resolved by it.
    const HandPunch punch{E, now.toString(PunchDateFormat::kDateTime), code, ControlCode::make(code, now), m_terminal,
                          QUuid::createUuid().toString(QUuid::WithoutBraces)};
    if (!m_kept) {
        const DbStatus saved = m_database.saveHandPunch(punch);
        if (!saved.ok())
            qCCritical(lcDatabase).noquote() << "The punch was not saved:" << MissingRight::plainly(saved).description();
        return {saved.ok() ? Outcome::Saved : Outcome::Failed, saved};
    }

    JournalPunch entry;
    entry.punch = punch;
    entry.madeAt = now;
    entry.beforeClockSync = !m_kept->clockSynchronised();
    const Status kept = m_kept->keep(entry);
    if (!kept.ok()) {
        qCCritical(lcKiosk).noquote() << "The punch could not be written to the kiosk's journal and was not recorded:"
                                      << kept.description();
        return {Outcome::Failed, kept};
    }
    // Behind a backlog the punch waits its turn: the server gets them in the order made.
    if (m_kept->hasBacklog(punch.punchId)) {
        m_kept->wake();
        return {Outcome::Kept, DbStatus::success()};
    }
    const PunchDelivery delivery = m_database.deliverHandPunch(punch);
    switch (delivery.outcome) {
    case PunchDelivery::Outcome::Saved:
        m_kept->delivered(punch.punchId);
        return {Outcome::Saved, delivery.status};
    case PunchDelivery::Outcome::Refused:
        qCCritical(lcDatabase).noquote() << "The punch was not saved:"
                                        << MissingRight::plainly(delivery.status).description();
        // A refusal is an answer, so the punch ends as Failed and not as Kept, and the journal is
        // told.
        m_kept->refusedAtOnce(punch.punchId);
        return {Outcome::Failed, delivery.status};
    case PunchDelivery::Outcome::NoAnswer:
        break;
    }
    qCWarning(lcDatabase).noquote() << "The server did not answer; punch" << punch.punchId
                                    << "is kept on the kiosk and will be sent:" << delivery.status.description();
    // The punch may or may not have reached the server, so it is reported neither as delivered nor
    // as refused and stays in the journal.
    m_kept->wake();
    return {Outcome::Kept, delivery.status};
}

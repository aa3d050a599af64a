#include "kiosk/PunchRecording.h"

#include "database/ControlCode.h"
#include "database/PunchDateFormat.h"
#include "database/TimeKeepingDatabase.h"
#include "kiosk/KioskContext.h"
#include "kiosk/StatusLine.h"
#include "platform/LocalClock.h"
#include "platform/MessageBoxService.h"
#include "platform/PendingEvents.h"
#include "platform/SpeakingCharacter.h"
#include "logging/LogCategories.h"

#include <QDebug>

void PunchRecording::SavePunch(TransactionKind Transaction)
{
    const QString E = m_context.state.EmployeeNumber.trimmed();
    if (E.isEmpty())
        return;

    const QString code = transactionCode(Transaction);
    const QDateTime now = m_context.services.clock.now();
    const HandPunch punch{E, now.toString(PunchDateFormat::kDateTime), code, ControlCode::make(code, now),
                          m_context.services.TerminalSaveAs};
    const DbStatus saved = m_context.services.database.saveHandPunch(punch);
    bool ok = saved.ok();
    if (!ok)
        qCCritical(lcDatabase).noquote() << "The punch was not saved:" << saved.description();
    if (ok) {
        const DbStatus loaded = m_context.workflow.LoadEmployeeLogs(QString());
        ok = loaded.ok();
        if (!ok)
            qCWarning(lcDatabase).noquote() << "The recent punches could not be reloaded:" << loaded.description();
        else
            m_context.workflow.FormatLogsGrid();
    }
    if (ok)
        ok = announce(Transaction);
    if (!ok) {
        m_context.services.boxes.show(kSaveFailed, MessageIcon::Information, QStringLiteral("Message"));
        return;
    }
    m_context.timers.tmrMessage->setEnabled(true);
}

bool PunchRecording::announce(TransactionKind Transaction)
{
    StatusLine status(m_context.screen.lblInfo);
    status.setBackColor(StatusLine::kSuccess);
    SpeakingCharacter *genie = m_context.state.Genie;
    if (!genie) {
        qCWarning(lcKiosk) << "The character was never loaded: the punch is announced on the status line only.";
        return false;
    }
    if (!genie->show().ok())
        return false;
    const bool timeIn = Transaction == TransactionKind::TimeIn;
    status.setCaption(QStringLiteral("Successfully ") + (timeIn ? QStringLiteral("Timed In!") : QStringLiteral("Timed Out!")));
    // The green line is painted before the character speaks.
    m_context.services.pendingEvents.run();
    // A handler that ran just now may have released the character's owner; read it again.
    genie = m_context.state.Genie;
    if (!genie || !genie->speak(status.caption()).ok() || !genie->hide().ok())
        return false;
    return true;
}

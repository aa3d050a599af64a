#include "PunchRecording.h"

#include "ControlCode.h"
#include "KioskContext.h"
#include "LocalClock.h"
#include "MessageBoxService.h"
#include "PendingEvents.h"
#include "PunchDateFormat.h"
#include "SpeakingCharacter.h"
#include "StatusLine.h"
#include "TimeKeepingDatabase.h"

#include <QDebug>

void PunchRecording::SavePunch(const QString &Code)
{
    KioskScreen &screen = m_context.screen;
    const QString E = screen.txtFileValue(0)->text().trimmed();
    if (E.isEmpty())
        return;

    QString code = Code;
    code.remove(QLatin1Char(' '));
    const QDateTime now = m_context.services.clock.now();
    const HandPunch punch{E, now.toString(PunchDateFormat::kDateTime), code, ControlCode::make(code, now),
                          m_context.services.TerminalSaveAs};
    const DbStatus saved = m_context.services.database.saveHandPunch(punch);
    bool ok = saved.ok();
    if (!ok)
        qWarning().noquote() << "The punch was not saved:" << saved.description();
    if (ok) {
        const DbStatus loaded = m_context.workflow.LoadEmployeeLogs(QString());
        ok = loaded.ok();
        if (!ok)
            qWarning().noquote() << "The recent punches could not be reloaded:" << loaded.description();
        else
            m_context.workflow.FormatLogsGrid();
    }
    if (ok)
        ok = announce(Code);
    if (!ok) {
        m_context.services.boxes.show(kSaveFailed, MessageIcon::Information, QStringLiteral("Message"));
        return;
    }
    m_context.timers.tmrMessage->setEnabled(true);
}

bool PunchRecording::announce(const QString &Code)
{
    StatusLine status(m_context.screen.lblInfo);
    status.setBackColor(StatusLine::kSuccess);
    SpeakingCharacter *genie = m_context.state.Genie;
    if (!genie) {
        qWarning() << "The character was never loaded: the punch is announced on the status line only.";
        return false;
    }
    if (!genie->show().ok())
        return false;
    status.setCaption(QStringLiteral("Successfully ")
                      + (Code == QLatin1String("1") ? QStringLiteral("Timed In!") : QStringLiteral("Timed Out!")));
    // The green line is painted before the character speaks.
    m_context.services.pendingEvents.run();
    // A handler that ran just now may have released the character's owner; read it again.
    genie = m_context.state.Genie;
    if (!genie || !genie->speak(status.caption()).ok() || !genie->hide().ok())
        return false;
    return true;
}

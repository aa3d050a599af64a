#include "PunchValidation.h"

#include "KioskContext.h"
#include "LocalClock.h"
#include "PendingEvents.h"
#include "StatusLine.h"
#include "TimeKeepingDatabase.h"

#include <QDebug>
#include <QLocale>
#include <QTimeZone>

qint64 PunchValidation::minuteBoundaries(const QDateTime &from, const QDateTime &to)
{
    // Wall-clock minutes, as the clock reads them: no time-zone shift takes part.
    auto minutes = [](const QDateTime &t) {
        const QDateTime wall(t.date(), QTime(t.time().hour(), t.time().minute()), Qt::UTC);
        return wall.toSecsSinceEpoch() / 60;
    };
    return minutes(to) - minutes(from);
}

QString PunchValidation::confirmationText(const QString &T, const QDateTime &lastPunch)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Your last ") + T + QStringLiteral(" was ") + crlf
           + QLocale().toString(lastPunch, QStringLiteral("MMMM dd, yyyy hh:mm AP")) + QStringLiteral(".") + crlf
           + QStringLiteral(" Are you sure you want to ") + T + QStringLiteral(" again?") + crlf
           + QStringLiteral("If YES press 1 otherwise press 2.");
}

void PunchValidation::Process()
{
    KioskScreen &screen = m_context.screen;
    KioskTimers &timers = m_context.timers;
    NumberTextBox *number = screen.txtFileValue(0);

    if (!m_context.workflow.LookupEmployee()) {
        timers.tmrList->setEnabled(false);
        // A database fault has already said so; only an unknown number is "not found".
        if (!m_context.state.lookupFailed)
            StatusLine(screen.lblInfo).alert(kNotFound);
        number->setSelection(0, int(number->text().size()));
        number->setFocus();
        timers.tmrList->setEnabled(true);
        return;
    }
    const QString caption = screen.lblTransType->text();
    if (caption.isEmpty()) {
        StatusLine(screen.lblInfo).alert(StatusLine::kIdle);
        number->setFocus();
        return;
    }
    if (caption == QLatin1String("VERIFY")) {
        m_context.workflow.ShowDailyTimeRecord();
        timers.tmrList->setEnabled(true);
        return;
    }
    const QString code = QString::number(m_context.state.TransCode);
    if (!m_context.workflow.CheckLastPunch(code))
        return;
    m_context.workflow.SavePunch(code);
    timers.tmrList->setEnabled(true);
}

void PunchValidation::ProcessVerified(const QString &VerifiedNumber)
{
    // The verification lets events run between stored templates, so a key may
    // have changed the box meanwhile: a finger punches only for its own employee.
    if (m_context.screen.txtFileValue(0)->text().trimmed() != VerifiedNumber) {
        StatusLine(m_context.screen.lblInfo).alert(kNumberChanged);
        m_context.timers.tmrList->setEnabled(true);
        return;
    }
    Process();
}

bool PunchValidation::CheckLastPunch(const QString &Code)
{
    KioskScreen &screen = m_context.screen;
    const QString E = screen.txtFileValue(0)->text().trimmed();
    const DbResult<DbRecordSet> last = m_context.services.database.getEmployeeLastHandPunch(E);
    if (!last.ok()) {
        // Nothing is saved without knowing the last punch.
        qWarning().noquote() << "Last punch could not be read:" << last.status.description();
        StatusLine(screen.lblInfo).alert(kFault);
        m_context.timers.tmrList->setEnabled(true);
        return false;
    }
    const DbRecordSet &rows = last.value;
    const QString &site = m_context.services.SiteCode;
    if ((site == QLatin1String("ORV") || site == QLatin1String("GIRT")) && !rows.isEmpty()) {
        const QVariant transdate = rows.value(0, "Transdate");
        if (!transdate.isNull()
            && minuteBoundaries(transdate.toDateTime(), m_context.services.clock.now()) < 15) {
            StatusLine(screen.lblInfo).alert(kTooSoon);
            m_context.timers.tmrList->setEnabled(true);
            return false;
        }
    }
    if (rows.isEmpty())
        return true;

    m_context.services.pendingEvents.run();

    const QString transType = rows.value(0, "TransType").toString();
    const QString T = transType == QLatin1String("1") ? QStringLiteral("TIME IN") : QStringLiteral("TIME OUT");
    if (transType == Code) {
        screen.txtInfo->setText(confirmationText(T, rows.value(0, "Transdate").toDateTime()));
        screen.picInfo->show();
        return false;
    }
    screen.picInfo->hide();
    return true;
}

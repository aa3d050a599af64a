#include "kiosk/PunchValidation.h"

#include "database/TimeKeepingDatabase.h"
#include "kiosk/KioskContext.h"
#include "kiosk/StatusLine.h"
#include "platform/LocalClock.h"
#include "platform/PendingEvents.h"
#include "logging/LogCategories.h"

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
    const TransactionKind transaction = m_context.state.Transaction;
    if (transaction == TransactionKind::None) {
        StatusLine(screen.lblInfo).alert(StatusLine::kIdle);
        number->setFocus();
        return;
    }
    if (transaction == TransactionKind::Verify) {
        m_context.workflow.ShowDailyTimeRecord();
        timers.tmrList->setEnabled(true);
        return;
    }
    if (!m_context.workflow.CheckLastPunch(transaction))
        return;
    m_context.workflow.SavePunch(transaction);
    timers.tmrList->setEnabled(true);
}

void PunchValidation::ProcessVerified(const QString &VerifiedNumber)
{
    // The verification lets events run between stored templates, so a key may
    // have changed the box meanwhile: a finger punches only for its own employee.
    if (m_context.state.EmployeeNumber.trimmed() != VerifiedNumber) {
        StatusLine(m_context.screen.lblInfo).alert(kNumberChanged);
        m_context.timers.tmrList->setEnabled(true);
        return;
    }
    Process();
}

bool PunchValidation::CheckLastPunch(TransactionKind Transaction)
{
    KioskScreen &screen = m_context.screen;
    const QString E = m_context.state.EmployeeNumber.trimmed();
    const DbResult<DbRecordSet> last = m_context.services.database.getEmployeeLastHandPunch(E);
    if (!last.ok()) {
        // Nothing is saved without knowing the last punch.
        qCWarning(lcDatabase).noquote() << "Last punch could not be read:" << last.status.description();
        StatusLine(screen.lblInfo).alert(kFault);
        m_context.timers.tmrList->setEnabled(true);
        return false;
    }
    const DbRecordSet &rows = last.value;
    if (m_context.rules.fifteenMinuteRule && !rows.isEmpty()) {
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
    const QString T = transType == transactionCode(TransactionKind::TimeIn) ? QStringLiteral("TIME IN") : QStringLiteral("TIME OUT");
    if (transType == transactionCode(Transaction)) {
        m_context.askRepeatQuestion(confirmationText(T, rows.value(0, "Transdate").toDateTime()));
        return false;
    }
    m_context.dropRepeatQuestion();
    return true;
}

/*
 * Guards the number box one key at a time and refreshes the employee shown as its text changes.
 * The key handler either acts on a key itself and sets it to 0, or lets it through to the box,
 * whose change then starts the lookup. The chosen transaction and the pending question live in the
 * shared context, where the screen's other units see them too.
 */
#include "kiosk/EmployeeEntry.h"

#include "kiosk/KioskContext.h"
#include "kiosk/StatusLine.h"

namespace {
bool isAccepted(int key)
{
    return (key >= '0' && key <= '9') || key == 8 || key == '/' || key == '*' || key == '-';
}
} // namespace

void EmployeeEntry::txtFileValue_KeyPress(int &KeyAscii)
{
    KioskScreen &screen = m_context.screen;
    KioskTimers &timers = m_context.timers;
    NumberTextBox *number = screen.txtFileValue(0);

    // A refused key leaves before the timers, the logs panel and the repeat question are touched,
    // so a pending question survives it.
    if (!isAccepted(KeyAscii)) {
        KeyAscii = 0;
        number->setFocus();
        return;
    }
    timers.tmrList->setEnabled(false);

    if (KeyAscii == '/' || KeyAscii == '*' || KeyAscii == '-') {
        static const struct
        {
            int key;
            TransactionKind kind;
            const char *caption;
        } transactions[] = {{'/', TransactionKind::TimeIn, "IN"},
                            {'*', TransactionKind::TimeOut, "OUT"},
                            {'-', TransactionKind::Verify, "VERIFY"}};
        for (const auto &t : transactions) {
            if (t.key == KeyAscii)
                m_context.chooseTransaction(t.kind, QString::fromLatin1(t.caption));
        }
        KeyAscii = 0;
        KioskScreen::setForeColor(screen.lblTransType, m_context.rules.transactionColour);
        StatusLine(screen.lblInfo).prompt();
        m_context.workflow.ClearEmployeeFields(true);
    } else if (m_context.state.Transaction == TransactionKind::None) {
        // Digits and the backspace (8) are dropped until a transaction is chosen; a dropped 1
        // cannot answer the question below either, as it is 0 by then.
        KeyAscii = 0;
    }

    if (KeyAscii == '1' && m_context.state.RepeatQuestionPending) {
        m_context.workflow.SavePunch(m_context.state.Transaction);
        timers.tmrList->setEnabled(true);
        // The 1 was an answer, so it must not also be added to the number.
        KeyAscii = 0;
    }

    timers.tmrLogs->setEnabled(false);
    screen.picLogs->hide();
    // Every accepted key gets here, so a 2 withdraws the question without saving.
    m_context.dropRepeatQuestion();
    screen.lblTimeToday->show();
    screen.lblTimeToday2->show();
    timers.tmrList->setEnabled(false);
    timers.tmrList->setEnabled(true);
    timers.tmrMessage->setEnabled(false);

    number->setFocus();
}

void EmployeeEntry::txtFileValue_Change()
{
    m_context.timers.tmrList->setEnabled(false);
    StatusLine(m_context.screen.lblInfo).prompt();
    const int n = int(m_context.state.EmployeeNumber.trimmed().size());
    if (n >= m_context.rules.lookupMinimumDigits) {
        if (!m_context.workflow.LookupEmployee())
            m_context.workflow.ClearEmployeeFields(false);
    } else {
        // False keeps the digits typed so far.
        m_context.workflow.ClearEmployeeFields(false);
    }
}

void EmployeeEntry::txtFileValue_LostFocus(int Index)
{
    NumberTextBox *box = m_context.screen.txtFileValue(Index);
    if (!box)
        return;
    KioskScreen::setBackColor(box, QColor(242, 240, 255));
    KioskScreen::setForeColor(box, QColor(0, 0, 0));
    // Whichever box lost the focus, it goes back to the number.
    m_context.screen.txtFileValue(0)->setFocus();
}

void EmployeeEntry::ClearEmployeeFields(bool ClearNumber)
{
    KioskScreen &screen = m_context.screen;
    // Setting the box to its own text would change nothing, so only a real
    // clearing touches it (and raises its change handling).
    if (ClearNumber)
        screen.txtFileValue(0)->setText(QString());
    screen.lblFileValue(1)->setText(QString());
    screen.lblFileValue(2)->setText(QString());
    screen.imgPhoto->clearPicture();
    screen.imgFingerPrint->clearPicture();
}

#include "kiosk/StatusTimers.h"

#include "kiosk/KioskContext.h"
#include "kiosk/StatusLine.h"

void StatusTimers::tmrList_Timer()
{
    KioskScreen &screen = m_context.screen;
    // Until a transaction has been chosen there is nothing to return from.
    if (m_context.state.Transaction == TransactionKind::None)
        return;
    m_context.workflow.ClearEmployeeFields(false);
    StatusLine(screen.lblInfo).idle();
    m_context.timers.tmrList->setEnabled(false);
    m_context.dropRepeatQuestion();
}

void StatusTimers::tmrMessage_Timer()
{
    m_context.workflow.ClearEmployeeFields(true);
    StatusLine(m_context.screen.lblInfo).idle();
    m_context.timers.tmrMessage->setEnabled(false);
}

void StatusTimers::tmrLogs_Timer()
{
    KioskScreen &screen = m_context.screen;
    screen.picLogs->hide();
    m_context.dropRepeatQuestion();
    showClock();
    screen.mshLogs->unbind();
    // Left running on purpose: only a key of the number box switches it off.
}

void StatusTimers::picLogs_KeyPress(int)
{
    m_context.screen.picLogs->hide();
    showClock();
}

void StatusTimers::showClock()
{
    m_context.screen.lblTimeToday->show();
    m_context.screen.lblTimeToday2->show();
}

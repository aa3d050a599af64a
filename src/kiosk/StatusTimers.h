#pragma once

struct KioskContext;

// The 5-, 7- and 11-second timers that return the screen to idle after a step,
// and the key press of the time-record panel.
class StatusTimers
{
public:
    explicit StatusTimers(KioskContext &context) : m_context(context) {}

    void tmrList_Timer();
    void tmrMessage_Timer();
    void tmrLogs_Timer();
    void picLogs_KeyPress(int KeyAscii);

private:
    void showClock();
    KioskContext &m_context;
};

#include "EmployeeEntry.h"

#include "KioskContext.h"
#include "StatusLine.h"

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
            qint16 code;
            const char *caption;
        } transactions[] = {{'/', 1, "IN"}, {'*', 3, "OUT"}, {'-', 5, "VERIFY"}};
        for (const auto &t : transactions) {
            if (t.key == KeyAscii) {
                m_context.state.TransCode = t.code;
                screen.lblTransType->setText(QString::fromLatin1(t.caption));
            }
        }
        KeyAscii = 0;
        KioskScreen::setForeColor(screen.lblTransType, m_context.services.SiteCode == QLatin1String("PASKEN")
                                                           ? QColor(0, 128, 0)
                                                           : QColor(0, 0, 255));
        StatusLine(screen.lblInfo).prompt();
        m_context.workflow.ClearEmployeeFields(true);
    } else if (screen.lblTransType->text().isEmpty()) {
        KeyAscii = 0;
    }

    if (KeyAscii == '1' && screen.picInfo->isVisible()) {
        m_context.workflow.SavePunch(QString::number(m_context.state.TransCode));
        timers.tmrList->setEnabled(true);
        KeyAscii = 0;
    }

    timers.tmrLogs->setEnabled(false);
    screen.picLogs->hide();
    screen.picInfo->hide();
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
    const int n = int(m_context.screen.txtFileValue(0)->text().trimmed().size());
    const QString &site = m_context.services.SiteCode;
    const bool shortNumbers = site == QLatin1String("PASKEN") || site == QLatin1String("WUK");
    if (n >= 3 || (n >= 1 && shortNumbers)) {
        if (!m_context.workflow.LookupEmployee())
            m_context.workflow.ClearEmployeeFields(false);
    } else {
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

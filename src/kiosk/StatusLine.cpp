/*
 * Paints and fills the one status label it is given; look and caption are set independently, so a
 * new caption keeps the previous background until setLook is called.
 */
#include "kiosk/StatusLine.h"

#include "kiosk/KioskScreen.h"
#include "kiosk/SystemColours.h"

#include <QLabel>

void StatusLine::setLook(StatusLook look)
{
    switch (look) {
    case StatusLook::Plain: KioskScreen::setBackColor(m_label, SystemColours::buttonFace()); break;
    case StatusLook::Alert: KioskScreen::setBackColor(m_label, kAlert); break;
    case StatusLook::Success: KioskScreen::setBackColor(m_label, kSuccess); break;
    case StatusLook::Kept: KioskScreen::setBackColor(m_label, kKept); break;
    }
}

void StatusLine::setCaption(const QString &caption)
{
    m_label->setText(caption);
}

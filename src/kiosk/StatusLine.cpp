#include "kiosk/StatusLine.h"

#include "kiosk/KioskScreen.h"
#include "kiosk/SystemColours.h"

#include <QLabel>

void StatusLine::idle()
{
    setBackColor(SystemColours::buttonFace());
    setCaption(kIdle);
}

void StatusLine::prompt()
{
    setBackColor(SystemColours::buttonFace());
    setCaption(kPrompt);
}

void StatusLine::alert(const QString &caption)
{
    setBackColor(kAlert);
    setCaption(caption);
}

void StatusLine::success(const QString &caption)
{
    setBackColor(kSuccess);
    setCaption(caption);
}

void StatusLine::setBackColor(const QColor &color)
{
    KioskScreen::setBackColor(m_label, color);
}

void StatusLine::setLook(StatusLook look)
{
    switch (look) {
    case StatusLook::Plain: setBackColor(SystemColours::buttonFace()); break;
    case StatusLook::Alert: setBackColor(kAlert); break;
    case StatusLook::Success: setBackColor(kSuccess); break;
    }
}

void StatusLine::setCaption(const QString &caption)
{
    m_label->setText(caption);
}

QString StatusLine::caption() const
{
    return m_label->text();
}

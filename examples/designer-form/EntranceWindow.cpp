#include "EntranceWindow.h"

#include <QTime>

EntranceWindow::EntranceWindow(QWidget *parent)
    : QWidget(parent)
{
    ui.setupUi(this);
    // The clock has no timer of its own: the program gives it the time.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &EntranceWindow::showTime);
    connect(ui.cmdStop, &TarnixButton::Click, this, [this] {
        if (m_tick.isActive()) {
            m_tick.stop();
            ui.cmdStop->setCaption(tr("&Start"));
        } else {
            m_tick.start();
            ui.cmdStop->setCaption(tr("&Stop"));
        }
    });
    showTime();
    m_tick.start();
}

void EntranceWindow::showTime()
{
    ui.clkEntrance->setClockTime(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

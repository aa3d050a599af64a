#include "dtr-kiosk/FullScreenHost.h"

#include <QCloseEvent>
#include <QPainter>

FullScreenHost::FullScreenHost(QWidget *screen) : m_screen(screen)
{
    setWindowTitle(screen->windowTitle());
    // Black is painted, not set in the palette: a palette passes to the
    // screen's controls, whose grid lines and scroll corners would turn black.
    // No title bar in any session: under Wayland, Qt would otherwise draw its own.
    setWindowFlag(Qt::FramelessWindowHint);
    screen->setParent(this);
    screen->show();
}

void FullScreenHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_screen->move((width() - m_screen->width()) / 2, (height() - m_screen->height()) / 2);
}

void FullScreenHost::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void FullScreenHost::closeEvent(QCloseEvent *event)
{
    // The screen's own close handling (the clock synchronisation) runs first.
    if (m_screen->close())
        event->accept();
    else
        event->ignore();
}

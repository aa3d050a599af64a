#include "FullScreenHost.h"

#include <QCloseEvent>
#include <QPalette>

FullScreenHost::FullScreenHost(QWidget *screen) : m_screen(screen)
{
    setWindowTitle(screen->windowTitle());
    // No title bar in any session: under Wayland, Qt would otherwise draw its own.
    setWindowFlag(Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    screen->setParent(this);
    screen->show();
}

void FullScreenHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_screen->move((width() - m_screen->width()) / 2, (height() - m_screen->height()) / 2);
}

void FullScreenHost::closeEvent(QCloseEvent *event)
{
    // The screen's own close handling (the clock synchronisation) runs first.
    if (m_screen->close())
        event->accept();
    else
        event->ignore();
}

#include "DemoFingerLink.h"

#include "FingerprintHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

DemoFingerLink::~DemoFingerLink()
{
    if (m_subscribed)
        qApp->removeEventFilter(this);
}

PlatformStatus DemoFingerLink::SubscribeFP()
{
    if (!m_host.subscriberWindow())
        return PlatformStatus::failure(QStringLiteral("The kiosk window is not there to subscribe."));
    // Watched on the application, so that the key counts whichever control has
    // the focus and whether or not a window manager made the window active.
    qApp->installEventFilter(this);
    m_subscribed = true;
    return PlatformStatus::success();
}

bool DemoFingerLink::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != kMatchedFingerKey
        || static_cast<QKeyEvent *>(event)->isAutoRepeat())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *window = m_host.subscriberWindow();
    if (!widget || !window || (widget != window && !window->isAncestorOf(widget)))
        return false;
    m_host.Process();
    return true;
}

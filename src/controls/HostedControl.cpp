/*
 * Passes a control's questions and notices on to its host, and falls back to answers of its own
 * when it has none. The host pointer is tested at the time of each call, so setting or clearing
 * the host takes effect at once.
 */
#include "controls/HostedControl.h"

#include "controls/ControlHost.h"
#include "controls/MessageBoxes.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QMetaClassInfo>

HostedControl::HostedControl(QWidget *parent)
    : QWidget(parent)
{
}

void HostedControl::setHost(ControlHost *host)
{
    m_host = host;
}

ControlHost *HostedControl::host() const
{
    return m_host;
}

UserMode HostedControl::userMode() const
{
    return m_host ? m_host->userMode() : UserMode::RunMode;
}

QString HostedControl::ambientDisplayName() const
{
    return m_host ? m_host->displayName(*this) : objectName();
}

QFont HostedControl::ambientFont() const
{
    return m_host ? m_host->font() : QApplication::font();
}

void HostedControl::notifyPropertyChanged(const QString &key)
{
    if (m_host)
        m_host->propertyChanged(*this, key);
    emit propertyChanged(key);
}

QWidget *HostedControl::findFormControl(const QString &name) const
{
    return m_host ? m_host->findControl(name) : nullptr;
}

void HostedControl::showMessage(const QString &text, MessageIcon icon, const QString &title) const
{
    if (!m_host) {
        qWarning().noquote() << objectName() << "has no host to show:" << text;
        return;
    }
    m_host->messageBoxes().showMessage(text, icon, title);
}

QString HostedControl::propertyDescription(const QString &property) const
{
    // For "Caption" this looks up the class info "description:Caption". The lookup includes base
    // classes, and the most derived entry wins.
    const QByteArray key = "description:" + property.toUtf8();
    const int index = metaObject()->indexOfClassInfo(key.constData());
    return index < 0 ? QString() : QString::fromUtf8(metaObject()->classInfo(index).value());
}

bool HostedControl::isBuiltByCode() const
{
    // Setting a host ends this state even before the first show.
    return !m_host && !m_wasShown;
}

bool HostedControl::event(QEvent *event)
{
    // Never cleared again, so hiding the control does not bring back the built-by-code state.
    if (event->type() == QEvent::Show)
        m_wasShown = true;
    return QWidget::event(event);
}

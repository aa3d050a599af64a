/*
 * Translates the icon into Qt's own and shows a modal box, holding the caller until the user
 * closes it.
 */
#include "platform/QtMessageBoxService.h"

#include <QMessageBox>

void QtMessageBoxService::show(const QString &text, MessageIcon icon, const QString &title)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case MessageIcon::Critical: qtIcon = QMessageBox::Critical; break;
    case MessageIcon::Question: qtIcon = QMessageBox::Question; break;
    case MessageIcon::Exclamation: qtIcon = QMessageBox::Warning; break;
    case MessageIcon::Information: qtIcon = QMessageBox::Information; break;
    }
    QMessageBox box(qtIcon, title, text, QMessageBox::Ok, m_parent);
    box.setWindowModality(Qt::ApplicationModal);
    // exec runs a nested event loop, so timers and other handlers can run before show returns.
    box.exec();
}

/*
 * Shows a message box by mapping the MessageIcon to Qt's icon and running a QMessageBox from the
 * stack until it is closed.
 */
#include "controls/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

QtMessageBoxes::QtMessageBoxes(QWidget *parentWindow)
    : m_parentWindow(parentWindow)
{
}

// The window is not owned here; it must still exist, or be null, when showMessage() uses it as the
// parent.
void QtMessageBoxes::setParentWindow(QWidget *parentWindow)
{
    m_parentWindow = parentWindow;
}

static QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    // None leaves the switch and meets NoIcon below.
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

void QtMessageBoxes::showMessage(const QString &text, MessageIcon icon, const QString &title)
{
    const QString shownTitle = title.isEmpty() ? QApplication::applicationDisplayName() : title;
    QMessageBox box(toQtIcon(icon), shownTitle, text, QMessageBox::Ok, m_parentWindow);
    // Modal to the whole application, also when it has no parent window (the kiosk's start-up boxes).
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

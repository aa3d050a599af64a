/*
 * Passes key presses that yield exactly one character to the handler, and accepts every key event
 * so that none travels on to the parent widget.
 */
#include "kiosk/PicturePanel.h"

#include <QKeyEvent>

PicturePanel::PicturePanel(QWidget *parent) : QFrame(parent) {}

void PicturePanel::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (m_keyPress && text.size() == 1)
        m_keyPress(text.at(0).unicode());
    event->accept();
}

#include "kiosk/NumberTextBox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

NumberTextBox::NumberTextBox(int index, QWidget *parent) : QLineEdit(parent), m_index(index)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void NumberTextBox::keyPressEvent(QKeyEvent *event)
{
    int key = 0;
    switch (event->key()) {
    case Qt::Key_Backspace: key = 8; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = 13; break;
    case Qt::Key_Escape: key = 27; break;
    case Qt::Key_Tab: key = 9; break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Moving the cursor changes no text and is no character.
        if (event->modifiers() == Qt::NoModifier)
            QLineEdit::keyPressEvent(event);
        return;
    default:
        if (event->text().size() == 1)
            key = event->text().at(0).unicode();
        break;
    }
    if (key == 0) {
        // Delete, paste, undo and the like change the text without a
        // character: the number is only ever typed.
        event->accept();
        return;
    }
    int code = key;
    if (m_keyPress)
        m_keyPress(code);
    if (code == 0) {
        event->accept();
        return;
    }
    if (code == 8) {
        backspace();
        return;
    }
    if (code == key && code >= 32)
        QLineEdit::keyPressEvent(event);
}

void NumberTextBox::typeCharacter(QChar character)
{
    const int qtKey = character == QChar(8) ? int(Qt::Key_Backspace) : int(character.toUpper().unicode());
    QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier,
                    character == QChar(8) ? QString() : QString(character));
    keyPressEvent(&event);
}

void NumberTextBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_lostFocus)
        m_lostFocus(m_index);
}

void NumberTextBox::mousePressEvent(QMouseEvent *event)
{
    // The middle button pastes the X11 selection on its release: it is no key.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void NumberTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void NumberTextBox::inputMethodEvent(QInputMethodEvent *event)
{
    // A committed input-method string would bypass the key handler.
    event->accept();
}

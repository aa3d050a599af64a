#pragma once

#include <QLineEdit>
#include <functional>

// A text box that reports each typed character before it is inserted, so that
// the handler can throw it away (by setting the code to 0), and reports the
// loss of the focus. Text can reach it only through typed keys and the
// program: pasting (the keys, the context menu, the middle button's X11
// selection), dropping and input-method commits are off.
class NumberTextBox : public QLineEdit
{
    Q_OBJECT
public:
    // KeyAscii: the character code (8 for Backspace, 13 for Enter).
    using KeyPressHandler = std::function<void(int &KeyAscii)>;

    NumberTextBox(int index, QWidget *parent);

    int index() const { return m_index; }
    void setKeyPressHandler(KeyPressHandler handler) { m_keyPress = std::move(handler); }
    void setLostFocusHandler(std::function<void(int index)> handler) { m_lostFocus = std::move(handler); }

    // Types one character as the keyboard would (tests and demonstrations).
    void typeCharacter(QChar character);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    int m_index;
    KeyPressHandler m_keyPress;
    std::function<void(int)> m_lostFocus;
};

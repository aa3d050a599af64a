#pragma once

#include <QFrame>
#include <functional>

// A container panel in the button-face colour that reports key presses.
class PicturePanel : public QFrame
{
    Q_OBJECT
public:
    explicit PicturePanel(QWidget *parent);
    void setKeyPressHandler(std::function<void(int KeyAscii)> handler) { m_keyPress = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void(int)> m_keyPress;
};

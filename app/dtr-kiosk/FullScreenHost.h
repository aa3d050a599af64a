#pragma once

#include <QWidget>

// The kiosk option that fills a larger display: a black full-screen window
// with the fixed-size kiosk screen in its middle. Closing it closes the screen.
class FullScreenHost : public QWidget
{
public:
    explicit FullScreenHost(QWidget *screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_screen;
};

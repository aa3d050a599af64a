#pragma once

#include "ui_EntranceWindow.h"

#include <QTimer>
#include <QWidget>

// A window designed in Qt Designer: an analog clock that follows this computer's time and a
// styled button that stops and restarts it.
class EntranceWindow : public QWidget
{
    Q_OBJECT

public:
    explicit EntranceWindow(QWidget *parent = nullptr);

    Ui::EntranceWindow ui;

private:
    void showTime();

    QTimer m_tick;
};

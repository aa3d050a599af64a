#pragma once

#include "controls/MessageBoxes.h"

#include <QList>

// Message boxes that are recorded instead of shown, so tests can check text, icon and title.
class RecordingMessageBoxes : public MessageBoxes
{
public:
    struct Shown
    {
        QString text;
        MessageIcon icon;
        QString title;
    };

    void showMessage(const QString &text, MessageIcon icon, const QString &title) override;

    QList<Shown> shown;
};

#pragma once

#include "controls/MessageBoxes.h"

#include <QList>
#include <functional>

// Message boxes that are recorded instead of shown, so tests can check text, icon and title.
class RecordingMessageBoxes : public MessageBoxes
{
public:
    struct Box
    {
        QString text;
        MessageIcon icon;
        QString title;
        friend bool operator==(const Box &, const Box &) = default;
    };

    void showMessage(const QString &text, MessageIcon icon, const QString &title) override;

    QList<Box> shown;
    std::function<void()> onShow;   // runs while the "box is open"
};

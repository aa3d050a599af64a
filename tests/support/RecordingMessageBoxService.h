#pragma once

#include "platform/MessageBoxService.h"

#include <QList>

// Records every box instead of showing it.
class RecordingMessageBoxService : public MessageBoxService
{
public:
    struct Box
    {
        QString text;
        MessageIcon icon;
        QString title;
        friend bool operator==(const Box &, const Box &) = default;
    };

    void show(const QString &text, MessageIcon icon, const QString &title) override
    {
        boxes.append({text, icon, title});
        if (onShow)
            onShow();
    }

    QList<Box> boxes;
    std::function<void()> onShow;   // runs while the "box is open"
};

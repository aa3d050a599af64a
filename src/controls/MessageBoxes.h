#pragma once

#include <QString>

// The icon of a modal message box.
enum class MessageIcon {
    None,
    Information,
    Warning,
    Critical,
    Question,
};

// Modal message boxes with one OK button: the one seam through which the
// controls, the kiosk screen and the start-up show a box. None of them creates
// a dialog itself, so tests can record what would be shown.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Shows text modally and returns once the user pressed OK; an empty title means the
    // application's own title. Never fails towards the caller.
    virtual void showMessage(const QString &text, MessageIcon icon, const QString &title) = 0;
};

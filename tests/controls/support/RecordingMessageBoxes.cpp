/*
 * Appends the message to the list before running the optional callback.
 */
#include "controls/support/RecordingMessageBoxes.h"

void RecordingMessageBoxes::showMessage(const QString &text, MessageIcon icon, const QString &title)
{
    shown.append({text, icon, title});
    if (onShow)
        onShow();
}

#pragma once

#include "controls/MessageBoxes.h"

class QWidget;

// Message boxes through QMessageBox, parented to a window so that they are modal to it.
class QtMessageBoxes : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QWidget *parentWindow = nullptr);
    void setParentWindow(QWidget *parentWindow);
    // Blocks in the dialog's event loop until OK; never fails towards the caller.
    void showMessage(const QString &text, MessageIcon icon, const QString &title) override;

private:
    QWidget *m_parentWindow;
};

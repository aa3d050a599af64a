/*
 * Shows message boxes over a parent widget that can be set after construction.
 */
#pragma once

#include "platform/MessageBoxService.h"

class QWidget;

// Application-modal QMessageBox with one OK button.
class QtMessageBoxService : public MessageBoxService
{
public:
    explicit QtMessageBoxService(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    void show(const QString &text, MessageIcon icon, const QString &title) override;

private:
    // Not owned and may be null; each box gets the parent set at the time of the call.
    QWidget *m_parent;
};

#pragma once

#include "controls/UserMode.h"

#include <QFont>
#include <QString>

class HostedControl;
class MessageBoxes;
class QWidget;

// What a hosted control asks of the form (or designer) that holds it.
// The host owns the form and its controls; a control only keeps a pointer to its host.
class ControlHost
{
public:
    virtual ~ControlHost() = default;

    // DesignMode while the form is edited, RunMode in a finished program. Never fails.
    virtual UserMode userMode() const = 0;
    // The name the host shows for this instance (its instance name); empty when it has none.
    virtual QString displayName(const HostedControl &control) const = 0;
    // The host's font, which new instances start from. Never fails.
    virtual QFont font() const = 0;
    // A stored property of control changed under key, so the form must be saved again.
    // Never fails; the host may ignore it.
    virtual void propertyChanged(HostedControl &control, const QString &key) = 0;
    // The control of the parent form with that name, compared without regard to letter case;
    // nullptr when the form has none. The widget's objectName is the form's spelling.
    virtual QWidget *findControl(const QString &name) const = 0;
    // Modal message boxes on behalf of the control. Never fails.
    virtual MessageBoxes &messageBoxes() = 0;
};

#pragma once

#include "controls/ControlHost.h"
#include "controls/QtMessageBoxes.h"

#include <QObject>
#include <QPointer>

class HostedControl;

// The host of a control placed on a form that Qt Designer edits: the control is in
// DesignMode, its instance name is its objectName, and a stored property that the control
// changes by itself (a colour setter switching ColorScheme to Custom) is marked changed in
// Designer's property sheet, so that Designer writes it into the .ui file. A child of the
// control it hosts, so it lives exactly as long.
class DesignerFormHost : public QObject, public ControlHost
{
    Q_OBJECT

public:
    // Hosts control and gives it a new instance's defaults.
    static DesignerFormHost *attach(HostedControl *control);

    UserMode userMode() const override;
    QString displayName(const HostedControl &control) const override;
    QFont font() const override;
    void propertyChanged(HostedControl &control, const QString &key) override;
    QWidget *findControl(const QString &name) const override;
    MessageBoxes &messageBoxes() override;

private:
    explicit DesignerFormHost(HostedControl *control);
    // Designer's property editor reads the control's values again (once per burst of changes).
    void refreshPropertyEditor();

    QPointer<HostedControl> m_control;
    QtMessageBoxes m_boxes;
    bool m_refreshQueued = false;
};

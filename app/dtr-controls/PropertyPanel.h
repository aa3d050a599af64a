#pragma once

#include <QPointer>
#include <QWidget>

class HostedControl;
class QFormLayout;
class QLabel;

// Lists the published properties of one hosted control (those its own class declares),
// with an editor each that sets the value through the control's setter, and the
// property's description as a tool tip.
class PropertyPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PropertyPanel(QWidget *parent = nullptr);

    void showControl(HostedControl *control);
    HostedControl *control() const;
    // Reads every value again from the control (after a notification or an event).
    void refresh();

private:
    void rebuild();

    QPointer<HostedControl> m_control;
    QLabel *m_title;
    QWidget *m_editors;
    QFormLayout *m_form;
    bool m_refreshing = false;
};

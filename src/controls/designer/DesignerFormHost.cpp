/*
 * Ties a control to the form window that is being edited around it. attach() creates the host and
 * starts the control's defaults; afterwards the control's calls come in through the ControlHost
 * overrides. The form window is looked up again at every call instead of being stored, so each
 * method handles the case where none is found. A property change flows from propertyChanged() to
 * the property sheet and then to a queued refresh of the property editor.
 */
#include "controls/designer/DesignerFormHost.h"

#include "controls/HostedControl.h"

#include <QApplication>
#include <QDesignerFormEditorInterface>
#include <QDesignerFormWindowInterface>
#include <QDesignerPropertyEditorInterface>
#include <QDesignerPropertySheetExtension>
#include <QExtensionManager>
#include <QTimer>

DesignerFormHost *DesignerFormHost::attach(HostedControl *control)
{
    auto *host = new DesignerFormHost(control);
    // The host is set before initProperties(), so the control already has it while the defaults
    // are set.
    control->setHost(host);
    control->initProperties();
    return host;
}

DesignerFormHost::DesignerFormHost(HostedControl *control)
    : QObject(control)
    , m_control(control)
    , m_boxes(control)
{
}

UserMode DesignerFormHost::userMode() const
{
    return UserMode::DesignMode;
}

QString DesignerFormHost::displayName(const HostedControl &control) const
{
    return control.objectName();
}

QFont DesignerFormHost::font() const
{
    // Without a form window or main container the application's font is used.
    QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(m_control);
    if (form && form->mainContainer())
        return form->mainContainer()->font();
    return QApplication::font();
}

void DesignerFormHost::propertyChanged(HostedControl &control, const QString &key)
{
    QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(&control);
    if (!form)
        return;
    // A key with no property name, or one the sheet does not list, marks nothing as changed, yet
    // the form still becomes dirty.
    const QString property = control.propertyForKey(key);
    auto *sheet = qt_extension<QDesignerPropertySheetExtension *>(form->core()->extensionManager(), &control);
    if (sheet && !property.isEmpty()) {
        const int index = sheet->indexOf(property);
        if (index >= 0)
            sheet->setChanged(index, true);
    }
    form->setDirty(true);
    refreshPropertyEditor();
}

void DesignerFormHost::refreshPropertyEditor()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // Later: the editor may be in the middle of writing the property that caused this.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the early return; otherwise one refresh without a form would block every
        // later one.
        m_refreshQueued = false;
        QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(m_control);
        if (!form)
            return;
        QDesignerPropertyEditorInterface *editor = form->core()->propertyEditor();
        // Only when the editor still shows this control, so a selection made in the meantime is
        // kept.
        if (editor && editor->object() == m_control)
            editor->setObject(m_control);
    });
}

QWidget *DesignerFormHost::findControl(const QString &name) const
{
    QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(m_control);
    if (!form || !form->mainContainer() || name.isEmpty())
        return nullptr;
    const QList<QWidget *> children = form->mainContainer()->findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Case is ignored: "OKBUTTON" finds "okButton". The first match wins, and the main
        // container itself is not searched.
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

MessageBoxes &DesignerFormHost::messageBoxes()
{
    return m_boxes;
}

/*
 * Offers one hosted control to Qt Designer, driven by a description that holds its texts and a
 * create function. Besides the widgets meant for a form, that function makes two short-lived
 * instances: one is grabbed as the icon, the other is asked for its property descriptions while
 * the XML is built.
 */
#include "controls/designer/ControlWidgetPlugin.h"

#include "controls/HostedControl.h"
#include "controls/designer/DesignerFormHost.h"

#include <QDesignerFormWindowInterface>
#include <QMetaProperty>
#include <QPixmap>

ControlWidgetPlugin::ControlWidgetPlugin(Description description, QObject *parent)
    : QObject(parent)
    , m_description(std::move(description))
{
}

QString ControlWidgetPlugin::groupName()
{
    return QStringLiteral("Time-keeping controls");
}

QString ControlWidgetPlugin::name() const
{
    return m_description.className;
}

QString ControlWidgetPlugin::group() const
{
    return groupName();
}

QString ControlWidgetPlugin::toolTip() const
{
    return m_description.toolTip;
}

QString ControlWidgetPlugin::whatsThis() const
{
    return m_description.whatsThis;
}

QString ControlWidgetPlugin::includeFile() const
{
    return m_description.includeFile;
}

QIcon ControlWidgetPlugin::icon() const
{
    // Drawn by the control itself at widget box size, so the icon always shows its real look.
    if (m_icon.isNull()) {
        // Created without a parent, so it has to be deleted here. The picture is cached in m_icon,
        // and later calls skip this work.
        HostedControl *control = m_description.create(nullptr);
        control->resize(32, 32);
        control->ensurePolished();
        // The grab can differ from 32 pixels, for instance on a high-density screen, so it is
        // scaled to fit.
        m_icon = QIcon(control->grab().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        delete control;
    }
    return m_icon;
}

bool ControlWidgetPlugin::isContainer() const
{
    return false;
}

QWidget *ControlWidgetPlugin::createWidget(QWidget *parent)
{
    HostedControl *control = m_description.create(parent);
    // Only a control placed inside a Designer form window is attached to the form host; one
    // without a parent, or with a parent elsewhere, is returned unattached.
    if (parent && QDesignerFormWindowInterface::findFormWindow(parent))
        DesignerFormHost::attach(control);
    return control;
}

bool ControlWidgetPlugin::isInitialized() const
{
    return m_initialized;
}

void ControlWidgetPlugin::initialize(QDesignerFormEditorInterface *)
{
    m_initialized = true;
}

QString ControlWidgetPlugin::domXml() const
{
    // Each published property's description becomes its tool tip in the property editor.
    QString tips;
    HostedControl *probe = m_description.create(nullptr);
    const QMetaObject *meta = probe->metaObject();
    // Starting at propertyOffset() skips inherited properties, such as those of QWidget.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QString property = QString::fromLatin1(meta->property(i).name());
        const QString text = probe->propertyDescription(property);
        // Escaped because the text goes into XML, where a bare '<' or '&' would break the
        // document.
        if (!text.isEmpty())
            tips += QStringLiteral("    <tooltip name=\"%1\">%2</tooltip>\n").arg(property, text.toHtmlEscaped());
    }
    delete probe;
    // The default object name is the class name with a small first letter: "Clock" gives "clock",
    // while "stClock" stays as it is. The class name must not be empty, since its first character
    // is read.
    const QString name = m_description.className.at(0).isUpper()
        ? m_description.className.at(0).toLower() + m_description.className.mid(1)
        : m_description.className;
    // One arg() call with four values replaces all markers in a single pass, so a "%1" inside a
    // description is not replaced again. The initial properties are inserted unescaped and must
    // already be XML.
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n%3 </widget>\n"
                          " <customwidgets>\n  <customwidget>\n   <class>%1</class>\n"
                          "   <propertyspecifications>\n%4   </propertyspecifications>\n"
                          "  </customwidget>\n </customwidgets>\n</ui>\n")
        .arg(m_description.className, name, m_description.initialProperties, tips);
}

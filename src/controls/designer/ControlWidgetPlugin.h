#pragma once

#include <QIcon>
#include <QString>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

class HostedControl;

// One hosted control in Qt Designer's widget box: its class, header, group and help texts, a
// widget box entry whose property tool tips are the control's published descriptions, and an
// icon drawn by the control itself. On a form that Designer edits the control gets a
// DesignerFormHost (DesignMode, takes no input); in the form's preview and wherever no form
// window holds it, it has no host and behaves as in a finished program.
class ControlWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    struct Description
    {
        QString className;
        QString includeFile;
        QString toolTip;
        QString whatsThis;
        // The widget box entry's own properties (objectName, geometry, a caption).
        QString initialProperties;
        std::function<HostedControl *(QWidget *parent)> create;
    };

    explicit ControlWidgetPlugin(Description description, QObject *parent = nullptr);

    // The widget box group both controls appear under.
    static QString groupName();

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget *createWidget(QWidget *parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override;

private:
    Description m_description;
    mutable QIcon m_icon;
    bool m_initialized = false;
};

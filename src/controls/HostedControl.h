#pragma once

// The controls' host, in short (docs/controls.md has the details):
//  - HostedControl (this file): base QWidget of a hosted control. userMode() gives
//    UserMode::DesignMode or UserMode::RunMode; ambientDisplayName() and ambientFont() the
//    host's name for the instance and its font; notifyPropertyChanged(key) tells the host a
//    stored property changed and emits propertyChanged(key); findFormControl(name) finds a
//    control of the parent form (any letter case; objectName is the form's spelling);
//    showMessage(text, icon, title) shows a modal message through the host. Override
//    initProperties(), readProperties(bag), writeProperties(bag), ambientChanged(name).
//  - PropertyBag: ordered key/value store; readBool/readInt/readString/readFont/readPicture
//    with a default per key; writeProperty(key, value[, default]) (a value equal to the given
//    default is left out). FormFile saves a form's bags as JSON.
//  - ControlHost: the interface a host implements; FormHost is the one for a QWidget form
//    (user mode, ambient font, dirty flag, save/load of all its controls' bags).
//  - MessageBoxes: modal message boxes (QtMessageBoxes on screen, a recording fake in tests).
//  - ImageList: a form's pictures by 1-based index or key (case-sensitive), with a
//    NotAvailable answer while the list is not loaded.

#include "controls/UserMode.h"

#include <QFont>
#include <QString>
#include <QWidget>

class ControlHost;
class PropertyBag;
enum class MessageIcon;

// Base of a control that a form hosts: it reaches its host's ambient properties, tells
// the host under which key a stored property changed, and stores its properties in a
// PropertyBag. Without a host it behaves as in a finished program (RunMode, its own
// objectName as display name, the application font) and drops messages with a warning.
class HostedControl : public QWidget
{
    Q_OBJECT

public:
    explicit HostedControl(QWidget *parent = nullptr);

    // The host is not owned; it must outlive the control or be reset first.
    void setHost(ControlHost *host);
    ControlHost *host() const;

    UserMode userMode() const;
    QString ambientDisplayName() const;
    QFont ambientFont() const;

    // A new instance placed on a form: set every stored property to its default.
    virtual void initProperties() {}
    // Loads the stored properties; missing keys take their defaults. Never fails: values a
    // typed read cannot use are left at their defaults and listed by the bag.
    virtual void readProperties(const PropertyBag &bag) { Q_UNUSED(bag) }
    // Stores every property the control keeps with its form.
    virtual void writeProperties(PropertyBag &bag) const { Q_UNUSED(bag) }
    // The host changed an ambient property ("UserMode", "Font", "DisplayName").
    virtual void ambientChanged(const QString &name) { Q_UNUSED(name) }
    // The help text a property panel shows for a property ("" for none); by default the
    // class's "description:<property>" class info.
    virtual QString propertyDescription(const QString &property) const;
    // The published property stored under key (a designer marks it changed); by default the
    // key is the property's own name.
    virtual QString propertyForKey(const QString &key) const { return key; }

    // A control without a host that was never shown is being built by code, as a form
    // compiled by uic builds it: its setters then apply as when a form is read, the
    // design-only ones included. From the first show on it is a control of a finished program.
    bool isBuiltByCode() const;

signals:
    // Sent after the host was told; a property panel listens here.
    void propertyChanged(const QString &key);

protected:
    bool event(QEvent *event) override;
    // Tells the host that the stored property under key changed, then emits propertyChanged.
    void notifyPropertyChanged(const QString &key);
    // A control of the parent form by name (see ControlHost::findControl); nullptr without a host.
    QWidget *findFormControl(const QString &name) const;
    // A modal message through the host; dropped with a warning when there is no host.
    void showMessage(const QString &text, MessageIcon icon, const QString &title = QString()) const;

private:
    ControlHost *m_host = nullptr;
    bool m_wasShown = false;
};

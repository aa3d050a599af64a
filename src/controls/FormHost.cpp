/*
 * Serves as the host of one form's controls: it answers their questions about mode, font and
 * neighbours, and moves their property bags to and from a file. Edits come in through
 * propertyChanged, which sets the dirty flag; changes of mode or font go out through
 * tellAmbientChanged. Controls must be added before a form is read, because reading matches
 * existing controls by name and creates none.
 */
#include "controls/FormHost.h"

#include "controls/HostedControl.h"

#include <QWidget>

FormHost::FormHost(QWidget *form, MessageBoxes &boxes, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_boxes(boxes)
{
    // Lets listeners of controlPropertyChanged queue or record the control pointer.
    qRegisterMetaType<HostedControl *>();
}

QWidget *FormHost::form() const
{
    return m_form;
}

void FormHost::addControl(HostedControl *control, bool newInstance)
{
    // The host is set first so that initProperties can already ask it for the mode and the font.
    control->setHost(this);
    m_controls.append(control);
    if (newInstance)
        control->initProperties();
}

QList<HostedControl *> FormHost::controls() const
{
    QList<HostedControl *> result;
    // The list holds QPointers, which turn null when a control is deleted; skipping them here
    // spares the callers that check.
    for (const auto &control : m_controls) {
        if (control)
            result.append(control.data());
    }
    return result;
}

void FormHost::tellAmbientChanged(const QString &name)
{
    for (HostedControl *control : controls())
        control->ambientChanged(name);
}

void FormHost::setUserMode(UserMode mode)
{
    if (mode == m_mode)
        return;
    // Stored before the controls are told, so one that asks userMode() in reply gets the new mode.
    m_mode = mode;
    tellAmbientChanged(QStringLiteral("UserMode"));
    emit userModeChanged(mode);
}

void FormHost::setFont(const QFont &font)
{
    m_font = font;
    // Until this is set, font() follows the form's own font; from then on the form's font no
    // longer matters.
    m_hasFont = true;
    tellAmbientChanged(QStringLiteral("Font"));
}

UserMode FormHost::userMode() const
{
    return m_mode;
}

QString FormHost::displayName(const HostedControl &control) const
{
    return control.objectName();
}

QFont FormHost::font() const
{
    if (m_hasFont)
        return m_font;
    return m_form ? m_form->font() : QFont();
}

void FormHost::propertyChanged(HostedControl &control, const QString &key)
{
    if (inProgramUpdate())
        return;
    m_dirty = true;
    emit controlPropertyChanged(&control, key);
}

QWidget *FormHost::findControl(const QString &name) const
{
    if (!m_form || name.isEmpty())
        return nullptr;
    // Searches nested children as well, hosted or not; when names differ only in case, the first
    // one found wins.
    const QList<QWidget *> children = m_form->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

MessageBoxes &FormHost::messageBoxes()
{
    return m_boxes;
}

bool FormHost::isDirty() const
{
    return m_dirty;
}

void FormHost::setDirty(bool dirty)
{
    m_dirty = dirty;
}

QList<StoredControl> FormHost::writeForm() const
{
    QList<StoredControl> result;
    for (HostedControl *control : controls()) {
        StoredControl stored;
        stored.name = control->objectName();
        stored.className = QString::fromLatin1(control->metaObject()->className());
        control->writeProperties(stored.properties);
        result.append(stored);
    }
    return result;
}

QStringList FormHost::readForm(const QList<StoredControl> &stored)
{
    QStringList unknown;
    const QList<HostedControl *> hosted = controls();
    // With two hosted controls of one name, only the first added gets a bag. Two stored entries of
    // one name both go to that control, the later one last. Hosted controls without an entry are
    // left as they are.
    for (const StoredControl &entry : stored) {
        HostedControl *target = nullptr;
        for (HostedControl *control : hosted) {
            if (control->objectName().compare(entry.name, Qt::CaseInsensitive) == 0) {
                target = control;
                break;
            }
        }
        if (target)
            target->readProperties(entry.properties);
        else
            unknown.append(entry.name);
    }
    return unknown;
}

bool FormHost::saveToFile(const QString &path, QString *error)
{
    if (!FormFile::save(path, writeForm(), error))
        return false;
    // Cleared only after the file is written, so a failed save leaves the form marked as changed.
    m_dirty = false;
    return true;
}

bool FormHost::loadFromFile(const QString &path, QString *error)
{
    const FormFileResult result = FormFile::load(path);
    if (!result.ok) {
        *error = result.error;
        return false;
    }
    const QStringList unknown = readForm(result.controls);
    // Cleared after the bags are read, since a control that notifies while reading its bag would
    // set the flag again.
    m_dirty = false;
    if (!unknown.isEmpty())
        *error = QStringLiteral("the form holds no control named %1").arg(unknown.join(QStringLiteral(", ")));
    return true;
}

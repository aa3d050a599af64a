#pragma once

#include "controls/ControlHost.h"
#include "controls/FormFile.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

// A form that hosts controls: every HostedControl among the form's children that was
// added here gets this object as its host. It keeps the user mode and the ambient font,
// marks the form changed on every property notification, and saves and loads the
// property bags of its controls.
class FormHost : public QObject, public ControlHost
{
    Q_OBJECT

public:
    // Neither form nor boxes are owned; both must outlive the host.
    FormHost(QWidget *form, MessageBoxes &boxes, QObject *parent = nullptr);

    QWidget *form() const;

    // Hosts control (a child of the form). A new instance gets its defaults (initProperties);
    // a loaded one reads its bag later through readForm.
    void addControl(HostedControl *control, bool newInstance = true);
    // The hosted controls in the order they were added.
    QList<HostedControl *> controls() const;

    void setUserMode(UserMode mode);
    void setFont(const QFont &font);

    UserMode userMode() const override;
    QString displayName(const HostedControl &control) const override;
    QFont font() const override;
    void propertyChanged(HostedControl &control, const QString &key) override;
    QWidget *findControl(const QString &name) const override;
    MessageBoxes &messageBoxes() override;

    // While one lives, property notifications come from the program feeding its controls (a
    // clock following the computer's time), not from an edit: the form stays unchanged and
    // controlPropertyChanged is not emitted.
    class ProgramUpdate
    {
    public:
        explicit ProgramUpdate(FormHost &host) : m_host(host) { ++m_host.m_programUpdates; }
        ~ProgramUpdate() { --m_host.m_programUpdates; }
        ProgramUpdate(const ProgramUpdate &) = delete;
        ProgramUpdate &operator=(const ProgramUpdate &) = delete;

    private:
        FormHost &m_host;
    };
    bool inProgramUpdate() const { return m_programUpdates > 0; }

    // Whether a property changed since the last save or load.
    bool isDirty() const;
    void setDirty(bool dirty);

    // Every hosted control's bag, in the order of controls().
    QList<StoredControl> writeForm() const;
    // Gives each hosted control its stored bag (matched by name, ignoring letter case).
    // Returns the names of stored controls the form does not hold; those are skipped.
    QStringList readForm(const QList<StoredControl> &stored);

    // Fails with *error set and leaves the old file as it was.
    bool saveToFile(const QString &path, QString *error);
    // Fails with *error set and leaves the form as it was when the file cannot be read or is
    // not a form file. On success *error is empty or names stored controls the form lacks.
    bool loadFromFile(const QString &path, QString *error);

signals:
    void controlPropertyChanged(HostedControl *control, const QString &key);
    void userModeChanged(UserMode mode);

private:
    void tellAmbientChanged(const QString &name);

    QWidget *m_form;
    MessageBoxes &m_boxes;
    QList<QPointer<HostedControl>> m_controls;
    UserMode m_mode = UserMode::DesignMode;
    QFont m_font;
    bool m_hasFont = false;
    bool m_dirty = false;
    int m_programUpdates = 0;
};

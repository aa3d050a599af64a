/*
 * Builds a form of editors from the Qt meta-object of the selected control, so a property of a
 * handled type needs no code of its own here. Showing a control rebuilds all rows; an edit goes
 * through one write function, which sets the property by name and then reads the values back into
 * the editors. The refresh finds each editor by its object name, and a flag keeps the values it
 * sets from being taken for edits.
 */
#include "dtr-controls/PropertyPanel.h"

#include "controls/HostedControl.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPixmap>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

PropertyPanel::PropertyPanel(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_editors(new QWidget(this))
    , m_form(new QFormLayout(m_editors))
{
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *layout = new QVBoxLayout(this);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_editors);
    layout->addStretch();
    // Runs the empty case once, so that the hint stands in the title from the start.
    showControl(nullptr);
}

HostedControl *PropertyPanel::control() const
{
    return m_control;
}

void PropertyPanel::showControl(HostedControl *control)
{
    // A QPointer turns null when the control is destroyed, which is why write and refresh test it
    // before use.
    m_control = control;
    rebuild();
}

void PropertyPanel::rebuild()
{
    // Removing a row also deletes its label and editor. Left behind, an old editor could be found
    // by refresh under the same property name.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    if (!m_control) {
        m_title->setText(tr("Click a control in design mode to see its properties."));
        return;
    }
    const QMetaObject *meta = m_control->metaObject();
    m_title->setText(QStringLiteral("<b>%1</b> (%2)").arg(m_control->objectName(), QLatin1String(meta->className())));
    // Starting at propertyOffset leaves out what the base classes declare: with an offset of 60
    // and three properties in the class itself, i runs over 60, 61 and 62.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isWritable())
            continue;
        const QByteArray name = property.name();
        QWidget *editor = nullptr;
        // Shared by the editors, with the name copied because the lambda outlives this loop pass.
        // The flag matters because setChecked and setValue emit the same signals as a user's edit.
        // The refresh afterwards shows what the control really holds, also when its setter changed
        // or refused the value.
        auto write = [this, name](const QVariant &value) {
            if (m_control && !m_refreshing) {
                m_control->setProperty(name.constData(), value);
                refresh();
            }
        };
        // Enumerations by their names; a stored value without a name shows blank.
        if (property.isEnumType()) {
            auto *combo = new QComboBox(m_editors);
            const QMetaEnum names = property.enumerator();
            for (int k = 0; k < names.keyCount(); ++k)
                combo->addItem(QStringLiteral("%1 (%2)").arg(QLatin1String(names.key(k))).arg(names.value(k)),
                               names.value(k));
            // The activated signal comes only from a user's choice, not from setCurrentIndex. The
            // item's data is written, not its index, since enumeration values need not count up
            // from 0.
            connect(combo, &QComboBox::activated, this, [combo, write](int index) { write(combo->itemData(index)); });
            editor = combo;
        } else switch (property.typeId()) {
        case QMetaType::Bool: {
            auto *box = new QCheckBox(m_editors);
            connect(box, &QCheckBox::toggled, this, [write](bool on) { write(on); });
            editor = box;
            break;
        }
        case QMetaType::Int:
        case QMetaType::Short: {
            auto *spin = new QSpinBox(m_editors);
            // A spin box starts with the range 0 to 99 and would clip other values. A Short stops
            // at its 16-bit limits, so 40000 cannot be entered.
            spin->setRange(property.typeId() == QMetaType::Short ? -32768 : std::numeric_limits<int>::min(),
                           property.typeId() == QMetaType::Short ? 32767 : std::numeric_limits<int>::max());
            // Typing 125 gives one write at the end instead of writes of 1, 12 and 125.
            spin->setKeyboardTracking(false);
            connect(spin, &QSpinBox::valueChanged, this, [write](int value) { write(value); });
            editor = spin;
            break;
        }
        case QMetaType::QColor: {
            auto *button = new QPushButton(m_editors);
            connect(button, &QPushButton::clicked, this, [this, name, write] {
                const QColor chosen = QColorDialog::getColor(m_control->property(name.constData()).value<QColor>(), this);
                // A cancelled dialog returns an invalid colour, and the property then stays as it
                // is.
                if (chosen.isValid())
                    write(chosen);
            });
            editor = button;
            break;
        }
        case QMetaType::QFont: {
            auto *button = new QPushButton(m_editors);
            connect(button, &QPushButton::clicked, this, [this, name, write] {
                bool ok = false;
                const QFont chosen = QFontDialog::getFont(&ok, m_control->property(name.constData()).value<QFont>(), this);
                if (ok)
                    write(chosen);
            });
            editor = button;
            break;
        }
        case QMetaType::QString: {
            auto *line = new QLineEdit(m_editors);
            connect(line, &QLineEdit::editingFinished, this, [line, write] {
                // Leaving the field ends editing even when nothing was typed. The modified mark is
                // set by typing and cleared by setText, so only typed text is written; it is
                // cleared before the write, so that a second signal for the same text does
                // nothing.
                if (line->isModified()) {
                    line->setModified(false);
                    write(line->text());
                }
            });
            editor = line;
            break;
        }
        default:
            // Pictures and other objects are set in code, not here.
            editor = new QLabel(QStringLiteral("(%1)").arg(QLatin1String(property.typeName())), m_editors);
            break;
        }
        // This name is the link to refresh, which builds the same string to find the editor.
        editor->setObjectName(QString::fromLatin1("edit" + name));
        editor->setSizePolicy(QSizePolicy::Expanding, editor->sizePolicy().verticalPolicy());
        const QString description = m_control->propertyDescription(QString::fromLatin1(name));
        editor->setToolTip(description);
        auto *label = new QLabel(QString::fromLatin1(name), m_editors);
        label->setToolTip(description);
        m_form->addRow(label, editor);
    }
    refresh();
}

void PropertyPanel::refresh()
{
    if (!m_control)
        return;
    m_refreshing = true;
    const QMetaObject *meta = m_control->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        QWidget *editor = m_editors->findChild<QWidget *>(QString::fromLatin1(QByteArray("edit") + property.name()));
        // Properties that cannot be written got no row in rebuild.
        if (!editor)
            continue;
        // The kind of editor decides how the value is shown. For an enumeration value without a
        // name findData gives -1, which leaves the combo box blank; the plain labels match no case
        // and keep their text.
        const QVariant value = property.read(m_control);
        if (auto *box = qobject_cast<QCheckBox *>(editor))
            box->setChecked(value.toBool());
        else if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(combo->findData(value.toInt()));
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(value.toInt());
        else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // Text being typed is not replaced when a refresh arrives from elsewhere.
            if (!line->hasFocus())
                line->setText(value.toString());
        } else if (auto *button = qobject_cast<QPushButton *>(editor)) {
            // Fonts and colours both have a push button, so the value's type tells them apart.
            if (value.typeId() == QMetaType::QFont) {
                const QFont font = value.value<QFont>();
                QStringList looks;
                if (font.bold())
                    looks << tr("bold");
                if (font.italic())
                    looks << tr("italic");
                // A bold 9 point font of the family Sans reads "Sans 9 pt bold"; without bold or
                // italic, trimmed drops the space left at the end.
                button->setText(QStringLiteral("%1 %2 pt %3").arg(font.family()).arg(font.pointSizeF()).arg(looks.join(' ')).trimmed());
                // The family is shown in its own look but at the button's own size, so a 48 point
                // font does not blow up the row.
                button->setFont(QFont(font.family(), button->font().pointSize()));
            } else {
                // A swatch of the colour next to its name.
                const QColor colour = value.value<QColor>();
                QPixmap swatch(16, 16);
                swatch.fill(colour);
                button->setIcon(QIcon(swatch));
                button->setText(colour.name());
            }
        }
    }
    m_refreshing = false;
}

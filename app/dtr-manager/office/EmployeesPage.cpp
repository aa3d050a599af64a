/*
 * Edits employee records in a form beside a searchable table. Selecting a row makes showSelected
 * read the full record into the form, and clearForm empties it for a new employee. m_editing
 * records which of the two applies and decides whether save edits or adds; it changes together
 * with the read-only state of the number field. The photo is kept as bytes in m_photo while the
 * form is open and reaches the administration object only with a save. Messages and errors share
 * one status label, written by tell.
 */
#include "dtr-manager/office/EmployeesPage.h"

#include "database/PayrollAdministration.h"
#include "office/EmployeePhoto.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The object name is set here because the fields are created in the constructor's initializer
// list, where no separate call could follow.
QLineEdit *field(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}
} // namespace

EmployeesPage::EmployeesPage(PayrollAdministration &admin, QWidget *parent)
    : QWidget(parent), m_admin(admin), m_search(field(this, "txtSearch")), m_table(new QTableWidget(this)),
      m_empNum(field(this, "txtEmpNum")), m_lastName(field(this, "txtLastName")), m_firstName(field(this, "txtFirstName")),
      m_middleName(field(this, "txtMiddleName")), m_department(field(this, "txtDepartment")),
      m_machineNum(field(this, "txtMachineNum")), m_photoView(new QLabel(this)), m_status(new QLabel(this)),
      m_save(new QPushButton(QStringLiteral("Save"), this))
{
    setObjectName(QStringLiteral("EmployeesPage"));
    m_search->setPlaceholderText(QStringLiteral("Search by number or name"));
    m_search->setClearButtonEnabled(true);
    m_table->setObjectName(QStringLiteral("tblEmployees"));
    m_table->setColumnCount(6);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Last name"),
                                        QStringLiteral("First name"), QStringLiteral("Middle name"),
                                        QStringLiteral("Department"), QStringLiteral("Machine no.")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_photoView->setObjectName(QStringLiteral("imgPhoto"));
    m_photoView->setFixedSize(150, 200);
    m_photoView->setFrameShape(QFrame::Box);
    m_photoView->setAlignment(Qt::AlignCenter);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    m_save->setObjectName(QStringLiteral("cmdSave"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Number"), m_empNum);
    form->addRow(QStringLiteral("Last name"), m_lastName);
    form->addRow(QStringLiteral("First name"), m_firstName);
    form->addRow(QStringLiteral("Middle name"), m_middleName);
    form->addRow(QStringLiteral("Department code"), m_department);
    form->addRow(QStringLiteral("Machine number"), m_machineNum);
    auto *newButton = new QPushButton(QStringLiteral("New"), this);
    auto *removeButton = new QPushButton(QStringLiteral("Remove"), this);
    auto *photoButton = new QPushButton(QStringLiteral("Photo from file..."), this);
    auto *noPhotoButton = new QPushButton(QStringLiteral("No photo"), this);
    removeButton->setObjectName(QStringLiteral("cmdRemove"));
    photoButton->setObjectName(QStringLiteral("cmdPhoto"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {newButton, m_save, removeButton})
        buttons->addWidget(b);
    auto *photoColumn = new QVBoxLayout;
    photoColumn->addWidget(m_photoView);
    photoColumn->addWidget(photoButton);
    photoColumn->addWidget(noPhotoButton);
    photoColumn->addStretch();
    auto *formColumn = new QVBoxLayout;
    formColumn->addLayout(form);
    formColumn->addLayout(buttons);
    formColumn->addWidget(m_status);
    formColumn->addStretch();
    auto *editor = new QHBoxLayout;
    editor->addLayout(formColumn, 1);
    editor->addLayout(photoColumn);
    auto *left = new QVBoxLayout;
    left->addWidget(m_search);
    left->addWidget(m_table);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(editor, 2);

    // Each change of the search text runs a new query, without waiting for Enter.
    connect(m_search, &QLineEdit::textChanged, this, &EmployeesPage::refresh);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &EmployeesPage::showSelected);
    connect(newButton, &QPushButton::clicked, this, &EmployeesPage::clearForm);
    connect(m_save, &QPushButton::clicked, this, &EmployeesPage::save);
    connect(removeButton, &QPushButton::clicked, this, &EmployeesPage::remove);
    connect(photoButton, &QPushButton::clicked, this, &EmployeesPage::loadPhoto);
    // Drops the photo from the form only; the stored record changes with the next save.
    connect(noPhotoButton, &QPushButton::clicked, this, [this] {
        m_photo.clear();
        showPhoto();
    });
    clearForm();
    refresh();
}

void EmployeesPage::refresh()
{
    // At most a screenful of thousands: the search narrows it down.
    const auto list = m_admin.listEmployees(m_search->text(), 2000);
    // Rows are removed and added with the table's signals off, so a reload does not run
    // showSelected and overwrite what is being typed in the form.
    m_table->blockSignals(true);
    m_table->setRowCount(0);
    if (!list.ok()) {
        // This exit needs its own unblocking. Without it the table would stay silent after one
        // failed query, and selecting a row would no longer load anything.
        m_table->blockSignals(false);
        tell(list.status.description(), true);
        return;
    }
    m_table->setRowCount(int(list.value.size()));
    for (int r = 0; r < list.value.size(); ++r) {
        const EmployeeRecord &e = list.value.at(r);
        const QStringList cells{e.empNum, e.lastName, e.firstName, e.middleName, e.departmentCode, e.machineNum};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_table->blockSignals(false);
}

// Fills the form from a fresh read by number, since the table rows hold neither the photo nor the
// department description. An empty selection changes nothing, which also covers the signal sent
// when clearForm clears the selection.
void EmployeesPage::showSelected()
{
    const auto rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const auto read = m_admin.employee(m_table->item(rows.first().row(), 0)->text());
    // A failed read leaves the form and m_editing as they were, so they still belong together.
    if (!read.ok()) {
        tell(read.status.description(), true);
        return;
    }
    const EmployeeRecord &e = read.value;
    m_editing = true;
    m_empNum->setText(e.empNum);
    // The number identifies the record for editEmployee and removeEmployee, so it cannot be
    // altered while an existing employee is open.
    m_empNum->setReadOnly(true);
    m_lastName->setText(e.lastName);
    m_firstName->setText(e.firstName);
    m_middleName->setText(e.middleName);
    m_department->setText(e.departmentCode);
    m_machineNum->setText(e.machineNum);
    m_photo = e.photo;
    showPhoto();
    // Shows the department description in the status line; an empty one clears any earlier
    // message.
    tell(e.departmentDescription.isEmpty() ? QString() : e.departmentDescription, false);
}

// Puts the form into adding mode: the number can be typed again and save will call addEmployee. It
// also wipes the status line, so a caller with a message has to set it afterwards.
void EmployeesPage::clearForm()
{
    m_editing = false;
    m_empNum->setReadOnly(false);
    for (QLineEdit *edit : {m_empNum, m_lastName, m_firstName, m_middleName, m_department, m_machineNum})
        edit->clear();
    m_photo.clear();
    showPhoto();
    m_table->clearSelection();
    tell(QString(), false);
}

// Collects the whole form, photo included, into one record. An empty m_photo is sent as well,
// which is how "No photo" takes part in a save.
void EmployeesPage::save()
{
    EmployeeRecord e;
    e.empNum = m_empNum->text();
    e.lastName = m_lastName->text();
    e.firstName = m_firstName->text();
    e.middleName = m_middleName->text();
    e.departmentCode = m_department->text();
    e.machineNum = m_machineNum->text();
    e.photo = m_photo;
    const DbStatus status = m_editing ? m_admin.editEmployee(e) : m_admin.addEmployee(e);
    // On failure the form keeps its contents, so the entry can be corrected and saved again.
    if (!status.ok()) {
        tell(status.description(), true);
        return;
    }
    refresh();
    tell(QStringLiteral("Employee %1 saved.").arg(e.empNum.trimmed()), false);
}

// Does nothing in adding mode, where the form does not stand for a stored employee.
void EmployeesPage::remove()
{
    if (!m_editing)
        return;
    // Copied before clearForm empties the field, because the closing message still needs the
    // number.
    const QString empNum = m_empNum->text();
    // Anything but Yes, including closing the dialog, leaves the employee in place.
    if (QMessageBox::question(this, QStringLiteral("Remove employee"),
                              QStringLiteral("Remove employee %1 and their registered fingers? Their punches stay.")
                                  .arg(empNum))
        != QMessageBox::Yes)
        return;
    const DbStatus status = m_admin.removeEmployee(empNum);
    if (!status.ok()) {
        tell(status.description(), true);
        return;
    }
    clearForm();
    refresh();
    // Must follow clearForm, which would erase the message.
    tell(QStringLiteral("Employee %1 removed.").arg(empNum), false);
}

void EmployeesPage::loadPhoto()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Photo"), QString(),
                                                      QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp)"));
    // The dialog returns an empty path when it is cancelled; the current photo then stays.
    if (path.isEmpty())
        return;
    const auto photo = EmployeePhoto::fromFile(path);
    // A file that cannot be used is reported and the previous photo is kept, since m_photo is
    // replaced only after this check.
    if (!photo.ok()) {
        tell(photo.status.description(), true);
        return;
    }
    m_photo = photo.value;
    showPhoto();
}

void EmployeesPage::showPhoto()
{
    QPixmap pixmap;
    // Bytes that do not decode as an image are treated like a missing photo. A picture is scaled
    // to fit the label without distortion: one of 300 x 300 becomes 150 x 150 in the 150 x 200
    // label.
    if (!m_photo.isEmpty() && pixmap.loadFromData(m_photo))
        m_photoView->setPixmap(pixmap.scaled(m_photoView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_photoView->setText(QStringLiteral("No photo"));
}

void EmployeesPage::tell(const QString &message, bool failed)
{
    // The empty style sheet removes the red left by an earlier error.
    m_status->setStyleSheet(failed ? QStringLiteral("color: #b00020") : QString());
    m_status->setText(message);
}

/*
 * Lists departments and edits them through two text fields and three buttons. Selecting a row
 * copies its code and description into the fields, and the buttons send the contents of the
 * fields, not the selection, to the administration object. Each result goes through apply, which
 * shows it and reloads the table on success.
 */
#include "dtr-manager/office/DepartmentsPage.h"

#include "database/PayrollAdministration.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

DepartmentsPage::DepartmentsPage(PayrollAdministration &admin, QWidget *parent)
    : QWidget(parent), m_admin(admin), m_table(new QTableWidget(this)), m_code(new QLineEdit(this)),
      m_description(new QLineEdit(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("DepartmentsPage"));
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Employees")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_code->setPlaceholderText(QStringLiteral("Code"));
    m_description->setPlaceholderText(QStringLiteral("Description"));
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    auto *rename = new QPushButton(QStringLiteral("Rename"), this);
    auto *remove = new QPushButton(QStringLiteral("Remove"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_code);
    row->addWidget(m_description, 1);
    for (QPushButton *b : {add, rename, remove})
        row->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(row);
    layout->addWidget(m_status);

    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        // selectedRows counts only rows selected in full, which the SelectRows behaviour set above
        // ensures. If several are selected, the first one returned is used.
        const auto rows = m_table->selectionModel()->selectedRows();
        // When a reload drops the selection, the fields keep their text.
        if (rows.isEmpty())
            return;
        m_code->setText(m_table->item(rows.first().row(), 0)->text());
        m_description->setText(m_table->item(rows.first().row(), 1)->text());
    });
    connect(add, &QPushButton::clicked, this, [this] { apply(m_admin.addDepartment(m_code->text(), m_description->text())); });
    // The code typed in the field picks the department to rename. Changing it after selecting a
    // row therefore aims at another department, not at a new code for the selected one.
    connect(rename, &QPushButton::clicked, this,
            [this] { apply(m_admin.renameDepartment(m_code->text(), m_description->text())); });
    connect(remove, &QPushButton::clicked, this, [this] { apply(m_admin.removeDepartment(m_code->text())); });
    refresh();
}

void DepartmentsPage::refresh()
{
    const auto list = m_admin.listDepartments();
    // Cleared before the check, so a failed listing does not leave outdated departments and counts
    // on display.
    m_table->setRowCount(0);
    if (!list.ok()) {
        m_status->setText(list.status.description());
        return;
    }
    m_table->setRowCount(int(list.value.size()));
    for (int r = 0; r < list.value.size(); ++r) {
        const DepartmentRecord &d = list.value.at(r);
        m_table->setItem(r, 0, new QTableWidgetItem(d.code));
        m_table->setItem(r, 1, new QTableWidgetItem(d.description));
        m_table->setItem(r, 2, new QTableWidgetItem(QString::number(d.employees)));
    }
}

// The message is set before the reload, so if the change succeeds but the listing fails, the
// listing error replaces "Saved.".
void DepartmentsPage::apply(const DbStatus &status)
{
    m_status->setText(status.ok() ? QStringLiteral("Saved.") : status.description());
    if (status.ok())
        refresh();
}

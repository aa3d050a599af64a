/*
 * Shows the registered terminals in a read-only table and lets the office add or remove one by
 * computer name. Both buttons pass the status of their database call to apply, which reports it
 * and, on success, has refresh read the whole list again. The table is therefore filled from the
 * database and not from the typed text. The administration object is kept by reference, so it must
 * outlive the page.
 */
#include "dtr-manager/office/TerminalsPage.h"

#include "database/PayrollAdministration.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TerminalsPage::TerminalsPage(PayrollAdministration &admin, QWidget *parent)
    : QWidget(parent), m_admin(admin), m_table(new QTableWidget(this)), m_host(new QLineEdit(this)),
      m_saveAs(new QLineEdit(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("TerminalsPage"));
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Computer"), QStringLiteral("Saves as")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_host->setPlaceholderText(QStringLiteral("Computer name"));
    m_saveAs->setPlaceholderText(QStringLiteral("Saves as (e.g. T01)"));
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    auto *remove = new QPushButton(QStringLiteral("Remove"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_host, 1);
    row->addWidget(m_saveAs);
    row->addWidget(add);
    row->addWidget(remove);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(row);
    layout->addWidget(m_status);
    // Remove works on the name field and not on the selection, so picking a row copies its name
    // there. An emptied selection leaves the field as it was.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = m_table->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            m_host->setText(m_table->item(rows.first().row(), 0)->text());
    });
    connect(add, &QPushButton::clicked, this, [this] { apply(m_admin.addTerminal(m_host->text(), m_saveAs->text())); });
    connect(remove, &QPushButton::clicked, this, [this] { apply(m_admin.removeTerminal(m_host->text())); });
    refresh();
}

void TerminalsPage::refresh()
{
    const auto list = m_admin.listTerminals();
    // Emptied before the status is checked, so a failed read leaves no outdated rows beside its
    // error.
    m_table->setRowCount(0);
    if (!list.ok()) {
        m_status->setText(list.status.description());
        return;
    }
    m_table->setRowCount(int(list.value.size()));
    for (int r = 0; r < list.value.size(); ++r) {
        m_table->setItem(r, 0, new QTableWidgetItem(list.value.at(r).computerName));
        m_table->setItem(r, 1, new QTableWidgetItem(list.value.at(r).saveAs));
    }
}

void TerminalsPage::apply(const DbStatus &status)
{
    m_status->setText(status.ok() ? QStringLiteral("Saved.") : status.description());
    // The message is set first because a failing refresh then replaces "Saved." with its own
    // error. A refused change keeps the rows shown.
    if (status.ok())
        refresh();
}

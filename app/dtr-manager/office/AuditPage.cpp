/*
 * Lists audit entries in a read-only table, narrowed by a period, an employee and a login. The
 * constructor builds the filter row, the table and the status line, then runs refresh once, so the
 * page opens already filled. refresh carries the filter fields into an AuditFilter, asks the
 * administration object for the entries and rewrites the table; the Show button takes the same
 * path. Editing a filter field alone reloads nothing.
 */
#include "dtr-manager/office/AuditPage.h"

#include "database/PayrollAdministration.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The period starts 30 days before today: opened on 31 March, it runs from 1 March to 31 March.
// admin is kept as a reference, so it has to outlive the page.
AuditPage::AuditPage(PayrollAdministration &admin, QWidget *parent)
    : QWidget(parent), m_admin(admin), m_from(new QDateEdit(QDate::currentDate().addDays(-30), this)),
      m_to(new QDateEdit(QDate::currentDate(), this)), m_employee(new QLineEdit(this)), m_who(new QLineEdit(this)),
      m_table(new QTableWidget(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("AuditPage"));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_from->setObjectName(QStringLiteral("auditFrom"));
    m_to->setObjectName(QStringLiteral("auditTo"));
    m_employee->setObjectName(QStringLiteral("auditEmployee"));
    m_employee->setPlaceholderText(QStringLiteral("Employee"));
    m_who->setObjectName(QStringLiteral("auditWho"));
    m_who->setPlaceholderText(QStringLiteral("Login"));
    auto *show = new QPushButton(QStringLiteral("Show"), this);
    show->setObjectName(QStringLiteral("showAudit"));
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("From"), this));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("to"), this));
    filter->addWidget(m_to);
    filter->addWidget(m_employee, 1);
    filter->addWidget(m_who, 1);
    filter->addWidget(show);
    m_table->setObjectName(QStringLiteral("auditTable"));
    const QStringList header{QStringLiteral("At"),     QStringLiteral("Who"),      QStringLiteral("Computer"),
                             QStringLiteral("Action"), QStringLiteral("Record"),   QStringLiteral("Employee"),
                             QStringLiteral("Before"), QStringLiteral("After")};
    m_table->setColumnCount(int(header.size()));
    m_table->setHorizontalHeaderLabels(header);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_status->setObjectName(QStringLiteral("auditStatus"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    connect(show, &QPushButton::clicked, this, &AuditPage::refresh);
    // Comes last because refresh reads the filter fields and fills the columns set up above.
    refresh();
}

void AuditPage::refresh()
{
    AuditFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.empNum = m_employee->text().trimmed();
    filter.who = m_who->text().trimmed();
    filter.limit = 10000;
    const auto entries = m_admin.auditEntries(filter);
    // Old rows go before the result is checked, so a failed query leaves an empty table beside the
    // error, not the entries of an earlier filter.
    m_table->setRowCount(0);
    if (!entries.ok()) {
        m_status->setText(entries.status.description());
        return;
    }
    m_table->setRowCount(int(entries.value.size()));
    for (int r = 0; r < entries.value.size(); ++r) {
        const AuditEntry &e = entries.value.at(r);
        // The order must match the header list in the constructor, since cells are placed by
        // position alone.
        const QStringList cells{e.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), e.who, e.computer, e.action,
                                e.recordKey, e.empNum, e.before, e.after};
        for (int col = 0; col < cells.size(); ++col)
            m_table->setItem(r, col, new QTableWidgetItem(cells.at(col)));
    }
    // A full result is taken as cut off: with 10000 entries the text asks for a narrower filter,
    // with 9999 it gives the plain count.
    m_status->setText(entries.value.size() >= filter.limit
                          ? QStringLiteral("The first %1 entries; narrow the filter for the rest.").arg(filter.limit)
                          : QStringLiteral("%1 entries.").arg(entries.value.size()));
}

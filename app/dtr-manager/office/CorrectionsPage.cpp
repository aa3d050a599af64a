/*
 * Shows the punch corrections of a period and sends new ones to the administration object. The
 * upper half is a filter and a table filled by refresh; the lower half is a form whose buttons
 * each make one call on the administration object and hand its status to apply. On success apply
 * reloads the table, so a change shows up at once. Withdraw and approve work on the selected table
 * row, while void and replace take the punch number typed into the form. Another page can fill in
 * the form through prepareMissingPunch.
 */
#include "dtr-manager/office/CorrectionsPage.h"

#include "database/PayrollAdministration.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// An invalid time becomes an empty text, so a correction without that time shows a blank.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QPushButton *button(const char *caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

CorrectionsPage::CorrectionsPage(PayrollAdministration &admin, QWidget *parent)
    : QWidget(parent), m_admin(admin), m_from(new QDateEdit(this)), m_to(new QDateEdit(this)),
      m_employee(new QLineEdit(this)), m_table(new QTableWidget(this)), m_punchEmployee(new QLineEdit(this)),
      m_punchAt(new QDateTimeEdit(this)), m_punchType(new QComboBox(this)), m_punchNumber(new QLineEdit(this)),
      m_reason(new QLineEdit(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("CorrectionsPage"));
    const QDate today = QDate::currentDate();
    // Goes back to the first of the month: on the 17th it adds 1 - 17 = -16 days, on the 1st it
    // adds 0.
    m_from->setDate(today.addDays(1 - today.day()));
    m_to->setDate(today);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_from->setObjectName(QStringLiteral("correctionsFrom"));
    m_to->setObjectName(QStringLiteral("correctionsTo"));
    m_employee->setObjectName(QStringLiteral("correctionsEmployee"));
    m_employee->setPlaceholderText(QStringLiteral("Employee (all when empty)"));
    auto *show = button("Show", "showCorrections", this);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("From"), this));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("to"), this));
    filter->addWidget(m_to);
    filter->addWidget(m_employee, 1);
    filter->addWidget(show);

    m_table->setObjectName(QStringLiteral("correctionsTable"));
    const QStringList header{QStringLiteral("No."),    QStringLiteral("Kind"),  QStringLiteral("Employee"),
                             QStringLiteral("What"),   QStringLiteral("Reason"), QStringLiteral("By"),
                             QStringLiteral("At"),     QStringLiteral("State")};
    m_table->setColumnCount(int(header.size()));
    m_table->setHorizontalHeaderLabels(header);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at most can be selected, so withdraw and approve have a single target.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();

    m_punchEmployee->setObjectName(QStringLiteral("punchEmployee"));
    m_punchAt->setObjectName(QStringLiteral("punchAt"));
    m_punchAt->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_punchAt->setDateTime(QDateTime(today, QTime(17, 0)));
    m_punchType->setObjectName(QStringLiteral("punchType"));
    // The order matters: index 0 is read as IN by the add and replace handlers and set by
    // prepareMissingPunch.
    m_punchType->addItems({QStringLiteral("IN"), QStringLiteral("OUT")});
    m_punchNumber->setObjectName(QStringLiteral("punchNumber"));
    m_punchNumber->setPlaceholderText(QStringLiteral("Punch number (void, replace)"));
    m_reason->setObjectName(QStringLiteral("correctionReason"));
    m_reason->setPlaceholderText(QStringLiteral("Reason (always needed)"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Employee"), m_punchEmployee);
    auto *when = new QHBoxLayout;
    when->addWidget(m_punchAt, 1);
    when->addWidget(m_punchType);
    form->addRow(QStringLiteral("Punch"), when);
    form->addRow(QStringLiteral("Punch number"), m_punchNumber);
    form->addRow(QStringLiteral("Reason"), m_reason);
    auto *add = button("Add the missing punch", "addPunch", this);
    auto *voidPunch = button("Void the punch", "voidPunch", this);
    auto *replace = button("Replace the punch", "replacePunch", this);
    auto *withdraw = button("Withdraw the selected", "withdrawCorrection", this);
    auto *approve = button("Approve the selected", "approveCorrection", this);
    auto *actions = new QHBoxLayout;
    for (QPushButton *b : {add, voidPunch, replace, withdraw, approve})
        actions->addWidget(b);
    m_status->setObjectName(QStringLiteral("correctionsStatus"));
    m_status->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_table, 1);
    layout->addLayout(form);
    layout->addLayout(actions);
    layout->addWidget(m_status);

    // Empty text, or text that is not a whole number, gives 0. The page does not stop there but
    // passes the 0 on as the punch number.
    auto punchNumber = [this]() { return m_punchNumber->text().trimmed().toLongLong(); };
    // Keeps the clock digits and only labels them UTC, with no conversion: 17:00 in the field is
    // sent as 17:00 UTC in whatever zone the machine runs.
    auto punchAt = [this]() {
        const QDateTime t = m_punchAt->dateTime();
        return QDateTime(t.date(), t.time(), Qt::UTC);
    };
    connect(show, &QPushButton::clicked, this, &CorrectionsPage::refresh);
    // The two helper lambdas are captured by copy because they are locals of the constructor, gone
    // by the time a button is clicked.
    connect(add, &QPushButton::clicked, this, [=, this] {
        apply(m_admin.addPunch(m_punchEmployee->text(), punchAt(), m_punchType->currentIndex() == 0, m_reason->text())
                  .status);
    });
    connect(voidPunch, &QPushButton::clicked, this,
            [=, this] { apply(m_admin.voidPunch(punchNumber(), m_reason->text()).status); });
    connect(replace, &QPushButton::clicked, this, [=, this] {
        apply(m_admin.replacePunch(punchNumber(), punchAt(), m_punchType->currentIndex() == 0, m_reason->text())
                  .status);
    });
    connect(withdraw, &QPushButton::clicked, this,
            [this] { apply(m_admin.withdrawCorrection(selectedCorrection(), m_reason->text()).status); });
    // approveCorrection returns a bare status, unlike the calls above, whose results carry it as a
    // member. The reason field is not used here.
    connect(approve, &QPushButton::clicked, this, [this] { apply(m_admin.approveCorrection(selectedCorrection())); });
    refresh();
}

// Only fills in the form; nothing is stored until the add button is clicked. The focus goes to the
// reason because it is the one input of that action not supplied here.
void CorrectionsPage::prepareMissingPunch(const QString &empNum, const QDateTime &at, bool timeIn)
{
    m_punchEmployee->setText(empNum);
    // Rebuilds the time without its zone, so a UTC value of 17:00 appears as 17:00. The punchAt
    // helper puts the UTC label back when the form is sent.
    m_punchAt->setDateTime(QDateTime(at.date(), at.time()));
    m_punchType->setCurrentIndex(timeIn ? 0 : 1);
    m_reason->setFocus();
}

// Reads the number back from column 0, so that column must go on holding the plain correction id.
// Without a selection the result is 0, which the callers pass on unchecked.
qint64 CorrectionsPage::selectedCorrection() const
{
    const auto rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : m_table->item(rows.first().row(), 0)->text().toLongLong();
}

void CorrectionsPage::refresh()
{
    CorrectionFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.empNum = m_employee->text().trimmed();
    const auto list = m_admin.listCorrections(filter);
    // Emptying the table first also drops the selection, so an action after a failed reload cannot
    // hit a row of the old list.
    m_table->setRowCount(0);
    if (!list.ok()) {
        m_status->setText(list.status.description());
        return;
    }
    m_table->setRowCount(int(list.value.size()));
    for (int r = 0; r < list.value.size(); ++r) {
        const CorrectionRecord &c = list.value.at(r);
        QString what;
        // The parts build on each other: a correction with both a punch id and a new time reads
        // "voids 12 (2024-05-03 08:00); adds 2024-05-03 09:00 IN", and with only a new time just
        // the "adds" part.
        if (c.punchId > 0)
            what = QStringLiteral("voids %1 (%2)").arg(c.punchId).arg(timeText(c.punchDate));
        if (c.transDate.isValid())
            what += (what.isEmpty() ? QString() : QStringLiteral("; "))
                    + QStringLiteral("adds %1 %2").arg(timeText(c.transDate), c.timeIn ? "IN" : "OUT");
        // A withdrawal replaces the text built so far instead of adding to it.
        if (c.withdrawsId > 0)
            what = QStringLiteral("withdraws %1").arg(c.withdrawsId);
        // The order of the tests decides: a withdrawn correction is shown as withdrawn even if it
        // was approved or still pending, and approvedBy is looked at only when neither holds.
        const QString state = c.withdrawn()           ? QStringLiteral("withdrawn by %1").arg(c.withdrawnById)
                              : c.pending()           ? QStringLiteral("awaiting approval")
                              : c.approvedBy.isEmpty() ? QStringLiteral("in effect")
                                                       : QStringLiteral("approved by %1").arg(c.approvedBy);
        const QStringList cells{QString::number(c.id), correctionKindName(c.kind), c.empNum, what, c.reason,
                                c.createdBy + QStringLiteral(" on ") + c.createdOn, timeText(c.createdAt), state};
        for (int col = 0; col < cells.size(); ++col)
            m_table->setItem(r, col, new QTableWidgetItem(cells.at(col)));
    }
}

// Common end of the five change buttons. On failure the form and the table stay as they are, so
// the input can be corrected and sent again.
void CorrectionsPage::apply(const DbStatus &status)
{
    m_status->setText(status.ok() ? QStringLiteral("Saved.") : status.description());
    if (status.ok()) {
        // The reason is cleared so that it is not reused by accident for the next change; the
        // other fields keep their values. refresh writes to the status line only when it fails, so
        // "Saved." stays visible after a good reload.
        m_reason->clear();
        refresh();
    }
}

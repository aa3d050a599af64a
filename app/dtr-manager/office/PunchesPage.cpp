/*
 * Shows punches or a time sheet for a filter and exports either to a file. showView prepares the
 * table for the chosen view: punches arrive page by page through showMore and appendPunches, while
 * the time sheet is calculated and filled in one go. m_next holds the position of the next page
 * and is reset by showView. A time sheet day without an OUT can be handed on through
 * missingPunchWanted. Both export buttons end in exportTo, which queries the data again instead of
 * reading the table, so rows not yet shown are exported too.
 */
#include "dtr-manager/office/PunchesPage.h"

#include "database/PayrollAdministration.h"
#include "database/admin/MissingRight.h"
#include "office/AuditedExport.h"
#include "office/OfficeExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kPage = 200;
// Used both to write times into the table and to parse the IN time back out of it, so it must keep
// the date and stay parseable.
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

PunchesPage::PunchesPage(PayrollAdministration &admin, QWidget *parent)
    : QWidget(parent), m_admin(admin), m_from(new QDateEdit(this)), m_to(new QDateEdit(this)),
      m_employee(new QLineEdit(this)), m_department(new QLineEdit(this)), m_view(new QComboBox(this)),
      m_table(new QTableWidget(this)), m_more(new QPushButton(QStringLiteral("More"), this)),
      m_addMissing(new QPushButton(QStringLiteral("Add the missing punch"), this)),
      m_lock(new QCheckBox(QStringLiteral("Lock the period"), this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("PunchesPage"));
    const QDate today = QDate::currentDate();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_employee->setPlaceholderText(QStringLiteral("Employee number"));
    m_department->setPlaceholderText(QStringLiteral("Department code"));
    m_view->addItems({QStringLiteral("Punches"), QStringLiteral("Time sheet")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    auto *showButton = new QPushButton(QStringLiteral("Show"), this);
    auto *csvButton = new QPushButton(QStringLiteral("Export CSV..."), this);
    auto *pdfButton = new QPushButton(QStringLiteral("Print / PDF..."), this);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("From"), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("to"), this));
    filters->addWidget(m_to);
    filters->addWidget(m_employee);
    filters->addWidget(m_department);
    filters->addWidget(m_view);
    filters->addWidget(showButton);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_status, 1);
    actions->addWidget(m_more);
    actions->addWidget(m_addMissing);
    m_addMissing->setObjectName(QStringLiteral("addMissingPunch"));
    m_addMissing->setEnabled(false);
    // Locking is asked for each export, never implied: it is undone only by an approved unlock.
    m_lock->setObjectName(QStringLiteral("lockPeriod"));
    m_lock->setToolTip(QStringLiteral("Lock the exported period so that no correction can change it"));
    actions->addWidget(m_lock);
    actions->addWidget(csvButton);
    actions->addWidget(pdfButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_table);
    layout->addLayout(actions);
    // Nothing is loaded until Show is clicked, so there is no next page yet.
    m_more->setEnabled(false);
    connect(showButton, &QPushButton::clicked, this, &PunchesPage::showView);
    connect(m_more, &QPushButton::clicked, this, &PunchesPage::showMore);
    // A "NO OUT" day of the time sheet offers its missing OUT, suggested 8 hours after its IN.
    auto noOutRow = [this]() -> int {
        const int r = m_table->currentRow();
        // Column 6 exists only in the time sheet. In the six-column punch view item returns null,
        // so no row there qualifies.
        const QTableWidgetItem *flag = r < 0 ? nullptr : m_table->item(r, 6);
        return flag && flag->text() == TimeSheetBuilder::flagText(TimeSheetDay::Flag::NoOut) ? r : -1;
    };
    connect(m_table, &QTableWidget::currentCellChanged, this, [=, this] { m_addMissing->setEnabled(noOutRow() >= 0); });
    connect(m_addMissing, &QPushButton::clicked, this, [=, this] {
        // Tested again on the click, because the button's state is updated only when the current
        // cell changes.
        const int r = noOutRow();
        if (r < 0)
            return;
        // Column 3 is the first IN. Its digits are relabelled as UTC before the 8 hours are added,
        // so a daylight saving change cannot shift the result: an IN at 22:00:00 on 3 May suggests
        // 06:00:00 on 4 May. The final false stands for OUT.
        const QDateTime in = QDateTime::fromString(m_table->item(r, 3)->text(), kTime);
        emit missingPunchWanted(m_table->item(r, 0)->text(), QDateTime(in.date(), in.time(), Qt::UTC).addSecs(8 * 3600),
                                false);
    });
    connect(csvButton, &QPushButton::clicked, this, &PunchesPage::exportCsv);
    connect(pdfButton, &QPushButton::clicked, this, &PunchesPage::exportPdf);
}

// The values are positional and must follow the member order of PunchFilter. They are read from
// the fields at each call.
PunchFilter PunchesPage::filter() const
{
    return {m_from->date(), m_to->date(), m_employee->text().trimmed(), m_department->text().trimmed()};
}

void PunchesPage::showView()
{
    // Emptying the table and disabling More come first, so a failed query shows no old rows and
    // More cannot append punches to a time sheet.
    m_table->setRowCount(0);
    m_more->setEnabled(false);
    if (m_view->currentIndex() == 0) {
        m_table->setColumnCount(6);
        m_table->setHorizontalHeaderLabels({QStringLiteral("Date and time"), QStringLiteral("Punch"),
                                            QStringLiteral("Number"), QStringLiteral("Name"),
                                            QStringLiteral("Department"), QStringLiteral("Terminal")});
        // A default position makes showMore start at the first page.
        m_next = {};
        showMore();
        return;
    }
    m_table->setColumnCount(7);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Name"), QStringLiteral("Date"),
                                        QStringLiteral("First IN"), QStringLiteral("Last OUT"), QStringLiteral("Hours"),
                                        QStringLiteral("Note")});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto sheet = OfficeExport::timeSheet(m_admin, filter());
    // Restored before the result is checked, so the failure path does not leave the wait cursor
    // on.
    QApplication::restoreOverrideCursor();
    if (!sheet.ok()) {
        m_status->setText(sheet.status.description());
        return;
    }
    // Each employee takes one row for each day plus one for the total: two employees with 20 and
    // 22 days need 21 + 23 = 44 rows. The count must match the filling loop below, as setItem
    // works only on existing rows.
    int rows = 0;
    for (const TimeSheetEmployee &e : sheet.value)
        rows += int(e.days.size()) + 1;
    m_table->setRowCount(rows);
    int r = 0;
    for (const TimeSheetEmployee &e : sheet.value) {
        // The comma appears only when there is a first name to follow it.
        const QString name = e.lastName + (e.firstName.isEmpty() ? QString() : QStringLiteral(", ") + e.firstName);
        for (const TimeSheetDay &d : e.days) {
            const QStringList cells{e.empNum, name, d.date.toString(Qt::ISODate), d.firstIn.toString(kTime),
                                    d.lastOut.toString(kTime), OfficeExport::hoursText(d.minutes),
                                    TimeSheetBuilder::flagText(d.flag)};
            for (int c = 0; c < cells.size(); ++c)
                m_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
            ++r;
        }
        // The total row gets items in columns 0, 2, 5 and 6 only; for the others item returns
        // null, so code reading the table must allow for that.
        m_table->setItem(r, 0, new QTableWidgetItem(e.empNum));
        m_table->setItem(r, 2, new QTableWidgetItem(QStringLiteral("TOTAL")));
        m_table->setItem(r, 5, new QTableWidgetItem(OfficeExport::hoursText(e.totalMinutes)));
        m_table->setItem(r, 6, new QTableWidgetItem(OfficeExport::totalNote(e)));
        ++r;
    }
    m_status->setText(QStringLiteral("%1 employee(s)").arg(sheet.value.size()));
}

// Loads one page of at most kPage punches, both for the first page and for each click on More.
// After a failure m_next and the button are unchanged, so the same page can be asked for again.
void PunchesPage::showMore()
{
    const auto page = m_admin.punchPage(filter(), m_next, kPage);
    if (!page.ok()) {
        m_status->setText(page.status.description());
        return;
    }
    appendPunches(page.value.rows);
    // Moved on only after the rows are in the table, so no page is skipped by an error.
    m_next = page.value.next;
    m_more->setEnabled(page.value.hasMore);
    m_status->setText(QStringLiteral("%1 punch(es) shown%2").arg(m_table->rowCount())
                          .arg(page.value.hasMore ? QStringLiteral(", more follow") : QString()));
}

void PunchesPage::appendPunches(const QList<PunchRecord> &rows)
{
    // New rows start after the existing ones: with 200 rows shown, the next page fills from index
    // 200.
    int r = m_table->rowCount();
    m_table->setRowCount(r + int(rows.size()));
    for (const PunchRecord &p : rows) {
        const QStringList cells{p.transDate.toString(kTime),
                                p.transType == QLatin1String("1") ? QStringLiteral("TIME IN") : QStringLiteral("TIME OUT"),
                                p.empNum, p.lastName + (p.firstName.isEmpty() ? QString() : QStringLiteral(", ") + p.firstName),
                                p.departmentCode, p.terminal};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        ++r;
    }
}

// Runs one export from start to end and returns the text it also puts in the status line. The
// writer callbacks refer to locals of this call, so they are valid only while it runs.
QString PunchesPage::exportTo(const QString &path, bool pdf)
{
    // Minimum and maximum are both 0, which gives a busy indicator, as the number of rows is not
    // known beforehand. It appears only if the export takes longer than about half a second.
    QProgressDialog progress(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Work stays on this thread (the database session belongs to it); events keep the Cancel button alive.
    const OfficeExport::Progress tick = [&](qint64 done) {
        progress.setLabelText(QStringLiteral("Exporting... %1 row(s)").arg(done));
        QApplication::processEvents();
        // Becomes false once Cancel has been clicked.
        return !progress.wasCanceled();
    };
    // One copy serves the query, the audit request and the PDF period, so all three describe the
    // same data.
    const PunchFilter f = filter();
    DbStatus status;
    // A PDF is a time sheet whichever view is chosen; only the CSV export follows the view.
    const bool punches = !pdf && m_view->currentIndex() == 0;
    const AuditedExport::Request request{punches ? QStringLiteral("punches csv")
                                                 : QStringLiteral("timesheet ") + (pdf ? QStringLiteral("pdf") : QStringLiteral("csv")),
                                         f, path, m_lock->isChecked()};
    if (punches) {
        status = AuditedExport::toFile(m_admin, request,
                                       [&](QIODevice &out) { return OfficeExport::writePunchesCsv(m_admin, f, out, tick); });
    } else {
        // The sheet is calculated before toFile is called, so an error here ends the export
        // without reaching the file step.
        const auto sheet = OfficeExport::timeSheet(m_admin, f, tick);
        status = sheet.status;
        if (status.ok())
            status = AuditedExport::toFile(m_admin, request, [&](QIODevice &out) {
                // The CSV writer takes no tick, so for that format progress and Cancel apply only
                // to the calculation above.
                return pdf ? OfficeExport::writeTimeSheetPdf(sheet.value, {QString(), f.from, f.to}, out, tick)
                           : OfficeExport::writeTimeSheetCsv(sheet.value, out);
            });
    }
    // Failure is tested first, so the lock is mentioned only when the export succeeded and the box
    // was ticked in the request.
    const QString message = !status.ok()       ? MissingRight::plainly(status).description()
                            : request.lockPeriod ? QStringLiteral("Written to %1; the period is locked.").arg(path)
                                                 : QStringLiteral("Written to %1.").arg(path);
    m_status->setText(message);
    return message;
}

void PunchesPage::exportCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"), QString(),
                                                      QStringLiteral("CSV (*.csv)"));
    // An empty path means the dialog was cancelled; nothing is then exported or locked, and the
    // status line stays.
    if (!path.isEmpty())
        exportTo(path, false);
}

void PunchesPage::exportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Time sheet as PDF"), QString(),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty())
        exportTo(path, true);
}

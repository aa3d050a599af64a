#pragma once

#include "database/AdminRecords.h"

#include <QWidget>

class PayrollAdministration;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Punches and the time sheet: a period, an employee or department filter, the
// table (punches newest first, a page at a time, or the time sheet's days),
// and the exports to payroll with progress and cancel.
class PunchesPage : public QWidget
{
    Q_OBJECT

public:
    explicit PunchesPage(PayrollAdministration &admin, QWidget *parent = nullptr);

    // Shows the first page of punches or the time sheet for the filter.
    void showView();
    // Writes the shown view's CSV, or the time sheet's PDF, to path, locking the period with it when
    // "Lock the period" is checked; returns the message shown.
    QString exportTo(const QString &path, bool pdf);

signals:
    // The office asks to add the missing punch of a time sheet's "NO OUT" day.
    void missingPunchWanted(const QString &empNum, const QDateTime &at, bool timeIn);

private:
    PunchFilter filter() const;
    void showMore();
    void appendPunches(const QList<PunchRecord> &rows);
    void exportCsv();
    void exportPdf();

    PayrollAdministration &m_admin;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_employee;
    QLineEdit *m_department;
    QComboBox *m_view;
    QTableWidget *m_table;
    QPushButton *m_more;
    QPushButton *m_addMissing;
    QCheckBox *m_lock;
    QLabel *m_status;
    PunchPageCursor m_next;
};

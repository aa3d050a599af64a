#pragma once

#include "database/DbStatus.h"

#include <QDate>
#include <QWidget>

class PayrollAdministration;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

// Corrections of the punches: those of a period (and an employee), and the changes the office
// makes through the administration interface: add a missing punch, void or replace a punch by its
// number, withdraw or approve the selected correction. Every change needs a reason.
class CorrectionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit CorrectionsPage(PayrollAdministration &admin, QWidget *parent = nullptr);

    void refresh();
    // Fills in the form for the missing punch of an employee's day (the time sheet's "NO OUT").
    void prepareMissingPunch(const QString &empNum, const QDateTime &at, bool timeIn);

private:
    void apply(const DbStatus &status);
    qint64 selectedCorrection() const;

    PayrollAdministration &m_admin;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_employee;
    QTableWidget *m_table;
    QLineEdit *m_punchEmployee;
    QDateTimeEdit *m_punchAt;
    QComboBox *m_punchType;
    QLineEdit *m_punchNumber;
    QLineEdit *m_reason;
    QLabel *m_status;
};

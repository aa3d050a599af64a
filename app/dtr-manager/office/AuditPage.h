#pragma once

#include <QWidget>

class PayrollAdministration;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

// The audit trail, read only: the entries of a period, of an employee, by a login.
class AuditPage : public QWidget
{
    Q_OBJECT

public:
    explicit AuditPage(PayrollAdministration &admin, QWidget *parent = nullptr);
    void refresh();

private:
    PayrollAdministration &m_admin;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_employee;
    QLineEdit *m_who;
    QTableWidget *m_table;
    QLabel *m_status;
};

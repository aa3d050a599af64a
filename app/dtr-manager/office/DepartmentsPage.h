#pragma once

#include "database/DbStatus.h"

#include <QWidget>

class PayrollAdministration;
class QLabel;
class QLineEdit;
class QTableWidget;

// Departments: list with their employee counts; add, rename, remove an unused one.
class DepartmentsPage : public QWidget
{
    Q_OBJECT

public:
    explicit DepartmentsPage(PayrollAdministration &admin, QWidget *parent = nullptr);
    void refresh();

private:
    void apply(const DbStatus &status);

    PayrollAdministration &m_admin;
    QTableWidget *m_table;
    QLineEdit *m_code;
    QLineEdit *m_description;
    QLabel *m_status;
};

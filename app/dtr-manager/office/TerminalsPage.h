#pragma once

#include "database/DbStatus.h"

#include <QWidget>

class PayrollAdministration;
class QLabel;
class QLineEdit;
class QTableWidget;

// Terminals: the computers whose punches are taken, and the name each saves as.
class TerminalsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TerminalsPage(PayrollAdministration &admin, QWidget *parent = nullptr);
    void refresh();

private:
    void apply(const DbStatus &status);

    PayrollAdministration &m_admin;
    QTableWidget *m_table;
    QLineEdit *m_host;
    QLineEdit *m_saveAs;
    QLabel *m_status;
};

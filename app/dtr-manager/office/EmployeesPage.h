#pragma once

#include <QWidget>

class PayrollAdministration;
class QLabel;
class QLineEdit;
class QTableWidget;
class QPushButton;

// Employees: a table with a search box, and a form that adds, edits or
// removes the selected employee, with the photo loaded from an image file.
class EmployeesPage : public QWidget
{
    Q_OBJECT

public:
    explicit EmployeesPage(PayrollAdministration &admin, QWidget *parent = nullptr);

    // Fills the table with the employees matching the search box.
    void refresh();

private:
    void showSelected();
    void clearForm();
    void save();
    void remove();
    void loadPhoto();
    void showPhoto();
    void tell(const QString &message, bool failed);

    PayrollAdministration &m_admin;
    QLineEdit *m_search;
    QTableWidget *m_table;
    QLineEdit *m_empNum;
    QLineEdit *m_lastName;
    QLineEdit *m_firstName;
    QLineEdit *m_middleName;
    QLineEdit *m_department;
    QLineEdit *m_machineNum;
    QLabel *m_photoView;
    QLabel *m_status;
    QPushButton *m_save;
    QByteArray m_photo;
    bool m_editing = false;
};

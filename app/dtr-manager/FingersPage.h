#pragma once

#include "database/PayrollAdministration.h"
#include "enrolment/ImpressionCheck.h"
#include "enrolment/EnrolmentSession.h"

#include <QWidget>
#include <memory>

class HandPicture;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace enrolment {
class FingerRegistration;
class LiveEnrolment;
}
namespace fpsdk {
class ReaderDevices;
}

// The registered fingers of an employee: find the employee by number or name, see their photo,
// department and registered fingers on a picture of the hands, register a finger live from the
// reader (each impression's picture, its quality, why it was refused, the progress, a finger
// already registered to someone else) and remove a finger.
class FingersPage : public QWidget
{
    Q_OBJECT
public:
    // admin must outlive the page; readers may be null (no reader: registration is off, with readerError shown).
    FingersPage(PayrollAdministration &admin, fpsdk::ReaderDevices *readers, const QString &readerError,
                QWidget *parent = nullptr);
    ~FingersPage() override;

    static constexpr int kImpressions = 3;

private:
    void search();
    void showEmployee(const QString &empNum);
    void refreshFingers();
    void startRegistration();
    void cancelRegistration();
    void onJudged(const enrolment::Impression &impression, enrolment::EnrolmentSession::Outcome outcome,
                  const QString &reason, int kept, int wanted);
    void onCompleted();
    void onFailed(const QString &reason);
    void removeFinger();
    void endRegistration();
    void say(const QString &text, bool warning = false);
    int chosenFinger() const;

    PayrollAdministration &m_admin;
    fpsdk::ReaderDevices *m_readers;
    PayrollAdministration::EmployeeCard m_employee;
    std::unique_ptr<enrolment::FingerRegistration> m_registration;
    std::unique_ptr<enrolment::LiveEnrolment> m_live;

    QLineEdit *m_search;
    QListWidget *m_employees;
    QLabel *m_photo;
    QLabel *m_name;
    QLabel *m_department;
    HandPicture *m_hand;
    QTableWidget *m_fingers;
    QComboBox *m_finger;
    QCheckBox *m_allowDuplicate;
    QPushButton *m_register;
    QPushButton *m_cancel;
    QPushButton *m_remove;
    QLabel *m_impression;
    QLabel *m_quality;
    QProgressBar *m_progress;
    QLabel *m_message;
};

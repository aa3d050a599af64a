#pragma once

#include "database/PayrollAdministration.h"
#include "enrolment/DuplicateSearch.h"
#include "enrolment/EnrolmentSession.h"

#include <memory>

namespace enrolment {

// Registering one finger of one employee in the database: the employee is checked and the
// registered fingers are prepared for the duplicate search before the first impression; each
// impression the session keeps is searched at once (watch()), and once the impressions are
// complete the search runs again on all of them together and the finger's rows are replaced in
// one transaction. Nothing is written before every check has passed.
class FingerRegistration
{
public:
    struct Result
    {
        DbStatus status;
        DuplicateSearch::Found duplicate;   // set when the finger matched another employee's
        bool duplicateAllowed = false;      // true when it was registered all the same
    };

    // admin must outlive this object.
    FingerRegistration(PayrollAdministration &admin, QString empNum, int finger, bool allowDuplicate = false);

    // Checks the finger position and the employee, reads the registered fingers. Fails with a
    // message naming what is wrong (unknown employee, position outside 1-10, the database's text).
    DbStatus prepare();
    const PayrollAdministration::EmployeeCard &employee() const { return m_employee; }

    // Lets the session search each impression it keeps among the other employees' fingers, so
    // that a finger registered to someone else is refused after its first good impression
    // (unless duplicates are allowed). Call after prepare(); this object must outlive the
    // session's use. Does nothing before prepare().
    void watch(EnrolmentSession &session) const;

    // Searches for a duplicate and stores the session's impressions. Fails when the session is
    // not complete, when the finger is registered to another employee (unless allowed), or
    // with the database's text; the database is then exactly as before.
    Result store(const EnrolmentSession &session);

    // The text that says a duplicate was found.
    static QString duplicateText(const DuplicateSearch::Found &duplicate);
    // The prepared search, null before prepare() (for the benchmark).
    const DuplicateSearch *search() const { return m_search.get(); }

private:
    PayrollAdministration &m_admin;
    QString m_empNum;
    int m_finger;
    bool m_allowDuplicate;
    PayrollAdministration::EmployeeCard m_employee;
    std::unique_ptr<DuplicateSearch> m_search;
};

} // namespace enrolment

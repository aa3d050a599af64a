/*
 * Takes one finger from the employee check to the stored rows. prepare() validates and builds the
 * duplicate search, watch() lends that search to a session, and store() judges the finished
 * session and writes its records. m_search links the three: while it is null, watch() does nothing
 * and store() runs prepare() itself.
 */
#include "enrolment/FingerRegistration.h"

namespace enrolment {

FingerRegistration::FingerRegistration(PayrollAdministration &admin, QString empNum, int finger, bool allowDuplicate)
    : m_admin(admin), m_empNum(std::move(empNum)), m_finger(finger), m_allowDuplicate(allowDuplicate)
{
}

QString FingerRegistration::duplicateText(const DuplicateSearch::Found &duplicate)
{
    return DuplicateSearch::describe(duplicate);
}

// The session gets a plain pointer to the search, so prepare(), which replaces the search, must
// not run again while a watched session is in use.
void FingerRegistration::watch(EnrolmentSession &session) const
{
    if (m_search)
        session.watchDuplicates(m_search.get(), m_empNum, m_allowDuplicate);
}

DbStatus FingerRegistration::prepare()
{
    if (m_finger < 1 || m_finger > 10)
        return DbStatus::failure(QStringLiteral("Finger %1 is not a finger position (1-10).").arg(m_finger));
    const DbResult<PayrollAdministration::EmployeeCard> employee = m_admin.fingerEmployee(m_empNum);
    if (!employee.ok())
        return employee.status;
    if (!employee.value.found)
        return DbStatus::failure(QStringLiteral("Employee %1 is not in the employee masters.").arg(m_empNum));
    m_employee = employee.value;
    const auto registered = m_admin.registeredImpressions();
    if (!registered.ok())
        return registered.status;
    // Built last, so a first prepare() that fails leaves it null and store() tries again.
    m_search = std::make_unique<DuplicateSearch>(registered.value);
    return DbStatus::success();
}

FingerRegistration::Result FingerRegistration::store(const EnrolmentSession &session)
{
    Result result;
    if (!m_search) {
        result.status = prepare();
        if (!result.status.ok())
            return result;
    }
    // Tested before completeness: isComplete() is also false for a refused duplicate, and the
    // message would then give a count instead of the real cause.
    if (session.isRefusedAsDuplicate()) {
        result.duplicate = session.duplicate();
        result.status = DbStatus::failure(duplicateText(result.duplicate) + QStringLiteral(": nothing was stored."));
        return result;
    }
    if (!session.isComplete()) {
        result.status = DbStatus::failure(QStringLiteral("The registration ended after %1 of %2 impressions; nothing was stored.")
                                              .arg(session.kept())
                                              .arg(session.wanted()));
        return result;
    }
    result.duplicate = m_search->find(session.templates(), m_empNum);
    // An impression searched alone when it was taken may have found what the search of all
    // of them together, led by the fullest, does not.
    if (!result.duplicate.found)
        result.duplicate = session.duplicate();
    if (result.duplicate.found && !m_allowDuplicate) {
        result.status = DbStatus::failure(duplicateText(result.duplicate) + QStringLiteral(": nothing was stored."));
        return result;
    }
    // A duplicate that gets this far was allowed, so the result reports it beside the outcome of
    // the write.
    result.duplicateAllowed = result.duplicate.found;
    result.status = m_admin.replaceFinger(m_empNum, m_finger, session.records());
    return result;
}

} // namespace enrolment

#pragma once

#include "database/DatabaseSettings.h"
#include "database/PayrollAdministration.h"

class DbSession;

// The administration operations as SQL with bound values on an open session:
// the embedded file (SQLite) or a server (PostgreSQL; SQL Server where its
// dialect is handled). Each area lives in a source file of its own.
class SqlPayrollAdministration : public PayrollAdministration
{
public:
    // session must stay open while this object is used; kind says which SQL dialect it speaks.
    SqlPayrollAdministration(DbSession &session, DatabaseSettings::Kind kind);

    // ---- Registered fingers ----
    DbResult<EmployeeCard> fingerEmployee(const QString &empNum) override;
    DbResult<QList<EmployeeCard>> findFingerEmployees(const QString &text, int limit) override;
    DbResult<QList<RegisteredFinger>> registeredFingers(const QString &empNum) override;
    DbResult<QList<RegisteredImpression>> registeredImpressions() override;
    DbStatus replaceFinger(const QString &empNum, int finger, const QList<QByteArray> &records) override;
    DbResult<int> removeFingers(const QString &empNum, int finger) override;

    // ---- Employees, departments, terminals, punches ----
    DbResult<QList<EmployeeRecord>> listEmployees(const QString &text, int limit) override;
    DbResult<EmployeeRecord> employee(const QString &empNum) override;
    DbStatus addEmployee(const EmployeeRecord &employee) override;
    DbStatus editEmployee(const EmployeeRecord &employee) override;
    DbStatus removeEmployee(const QString &empNum) override;
    DbResult<QList<DepartmentRecord>> listDepartments() override;
    DbStatus addDepartment(const QString &code, const QString &description) override;
    DbStatus renameDepartment(const QString &code, const QString &description) override;
    DbStatus removeDepartment(const QString &code) override;
    DbResult<QList<TerminalRecord>> listTerminals() override;
    DbStatus addTerminal(const QString &computerName, const QString &saveAs) override;
    DbStatus removeTerminal(const QString &computerName) override;
    DbResult<PunchPage> punchPage(const PunchFilter &filter, const PunchPageCursor &cursor, int pageSize) override;
    DbStatus forEachPunchTime(const PunchFilter &filter, const std::function<bool(const PunchTime &)> &visit) override;

private:
    // Office helpers (SqlPayrollAdministrationOffice.cpp).
    QString timeParameter() const;
    QString firstRows(int count) const;
    DbStatus checkEmployee(const EmployeeRecord &employee, bool adding);
    DbResult<QList<PunchRecord>> punchQuery(const PunchFilter &filter, const PunchPageCursor &after, bool newestFirst,
                                            int count);

    DbSession &m_session;
    DatabaseSettings::Kind m_kind;
};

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

private:
    // ---- Registered fingers ----
    DbResult<bool> hasRegistrationDate();
    DbStatus addRegistrationDate();

    DbSession &m_session;
    DatabaseSettings::Kind m_kind;
};

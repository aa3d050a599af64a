#pragma once

#include "database/DatabaseSettings.h"
#include "database/PayrollAdministration.h"

#include <QSet>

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
    DbResult<QList<EmployeeRecord>> selectedEmployees(const PunchFilter &filter) override;

    // ---- Corrections, locked periods, audit trail ----
    DbResult<qint64> addPunch(const QString &empNum, const QDateTime &at, bool timeIn, const QString &reason) override;
    DbResult<qint64> voidPunch(qint64 punchId, const QString &reason) override;
    DbResult<qint64> replacePunch(qint64 punchId, const QDateTime &at, bool timeIn, const QString &reason) override;
    DbResult<qint64> withdrawCorrection(qint64 correctionId, const QString &reason) override;
    DbStatus approveCorrection(qint64 correctionId) override;
    DbResult<QList<CorrectionRecord>> listCorrections(const CorrectionFilter &filter) override;
    DbResult<bool> correctionApprovalRequired() override;
    DbStatus setCorrectionApprovalRequired(bool required) override;
    DbResult<qint64> lockPeriod(const QDate &from, const QDate &to, const QString &reason) override;
    DbStatus unlockPeriod(qint64 lockId, const QString &reason) override;
    DbResult<QList<LockedPeriodRecord>> listLockedPeriods() override;
    DbResult<TerminalBoard> terminalBoard() override;
    DbResult<QList<RefusedAttemptRecord>> refusedAttempts(const RefusedAttemptFilter &filter) override;
    DbResult<int> refusedAttemptDays() override;
    DbStatus setRefusedAttemptDays(int days) override;
    DbResult<int> purgeRefusedAttempts() override;
    DbStatus recordAudit(const QString &action, const QString &recordKey, const QString &empNum,
                         const QJsonObject &before, const QJsonObject &after) override;
    DbResult<QList<AuditEntry>> auditEntries(const AuditFilter &filter) override;
    DbResult<QString> currentUser() override;

    // On the embedded file, the name recorded as who made a change instead of the operating-system
    // user (two people sharing one account name themselves). A server always records its login.
    void setFileUserName(const QString &name);

private:
    // Office helpers (SqlPayrollAdministrationOffice.cpp).
    QString timeParameter() const;
    QString firstRows(int count) const;
    DbStatus checkEmployee(const EmployeeRecord &employee, bool adding);
    DbResult<QList<PunchRecord>> punchQuery(const PunchFilter &filter, const PunchPageCursor &after, bool newestFirst,
                                            int count);

    // Corrections and locked periods (SqlPayrollAdministrationCorrections.cpp).
    QString dayParameter() const;
    DbStatus checkNotLocked(const QDate &day);
    DbStatus checkNoPunchAt(const QString &empNum, const QDateTime &at, qint64 voidedPunchId);
    DbStatus checkEmployeeKnown(const QString &empNum);
    DbResult<PunchRecord> punchToVoid(qint64 punchId);
    DbResult<qint64> saveCorrection(const CorrectionRecord &correction);
    DbResult<QList<CorrectionRecord>> correctionsWhere(const QString &condition, const QVariantList &values);
    DbResult<CorrectionRecord> correction(qint64 id);
    // The corrections in effect that touch the filter's punches: the kiosk's punches voided, and
    // the punches added oldest first.
    struct CorrectionsInEffect
    {
        QSet<qint64> voided;
        QList<PunchTime> added;
    };
    DbResult<CorrectionsInEffect> correctionsInEffect(const PunchFilter &filter);
    // Audit trail (SqlPayrollAdministrationAudit.cpp): one entry inside the caller's transaction.
    DbStatus writeAudit(const QString &action, const QString &recordKey, const QString &empNum,
                        const QJsonObject &before, const QJsonObject &after);
    // Inserts a row (marks: each column's parameter, "?" or a cast) and returns its id; on the file
    // whoColumn is filled with currentUser(), on a server the column's default (the login) fills it.
    DbResult<qint64> insertReturningId(const QString &table, QStringList columns, QStringList marks,
                                       QVariantList values, const QString &whoColumn,
                                       const QString &idColumn = QStringLiteral("id"));

    DbSession &m_session;
    DatabaseSettings::Kind m_kind;
    QString m_fileUserName;
    QString m_computer;
};

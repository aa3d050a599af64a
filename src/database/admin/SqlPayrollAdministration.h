#pragma once

#include "database/DatabaseSettings.h"
#include "database/PayrollAdministration.h"

#include <QSet>
#include <memory>

class TemplateProtection;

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

    // ---- Schedules, calendar, rounding (SqlPayrollAdministrationSchedules.cpp) ----
    DbResult<QList<Shift>> listShifts() override;
    DbStatus saveShift(const Shift &shift) override;
    DbStatus removeShift(const QString &code) override;
    DbResult<QHash<QString, WorkWeek>> listDepartmentWeeks() override;
    DbStatus setDepartmentWeek(const QString &departmentCode, const WorkWeek &week) override;
    DbResult<QList<ScheduleAssignmentRecord>> listAssignments(const QString &empNum) override;
    DbResult<qint64> addAssignment(const ScheduleAssignment &assignment) override;
    DbStatus removeAssignment(qint64 id) override;
    DbResult<QStringList> listHolidayKinds() override;
    DbStatus addHolidayKind(const QString &name) override;
    DbResult<QList<HolidayRecord>> listHolidays(const QDate &from, const QDate &to) override;
    DbResult<qint64> addHoliday(const Holiday &holiday) override;
    DbStatus removeHoliday(qint64 id) override;
    DbResult<RoundingPolicy> roundingPolicy() override;
    DbStatus setRoundingPolicy(const RoundingPolicy &policy) override;

    // On the embedded file, the name recorded as who made a change instead of the operating-system
    // user (two people sharing one account name themselves). A server always records its login.
    void setFileUserName(const QString &name);

    // The site's keys: fingers registered from now on are sealed under the first, sealed rows are
    // opened with any of them. Without keys rows are written plain, and refused once the database
    // holds sealed rows. (SqlPayrollAdministrationPrivacy.cpp)
    void setTemplateProtection(std::shared_ptr<const TemplateProtection> protection);
    // The key ids the database's sealed rows use (tbcTemplateKey).
    DbResult<QList<quint32>> templateKeyIds();
    // Seals up to batch rows that are not sealed under the first key (plain rows, rows under a key
    // being replaced) in one transaction with its audit entry; returns how many it sealed (0: none
    // left). A row that fails authentication is left as it is and counted in *damaged. Stops after
    // maxBatches transactions when that is 0 or more (the rest is sealed by the next call).
    DbResult<int> sealTemplates(int batch, int maxBatches, int *damaged);

    // Consent to registering fingers (tbcFingerConsent). Records one given under that notice version;
    // fails for an unknown employee or an empty version. Returns its number.
    DbResult<qint64> recordConsent(const QString &empNum, const QString &noticeVersion);
    // Marks the employee's consent withdrawn and removes every registered finger at once, in one
    // transaction with its audit entry; returns how many stored impressions went. Fails when no
    // consent is in force.
    DbResult<int> withdrawConsent(const QString &empNum);
    // Whether a consent is in force for the employee.
    DbResult<bool> hasConsent(const QString &empNum);
    // Whether a finger is registered only with consent in force (the office setting FingerConsent).
    DbResult<bool> fingerConsentRequired();
    DbStatus setFingerConsentRequired(bool required);

    // Retention: the employees whose registered fingers are due for deletion at `now`: those no
    // longer in the masters, and those whose last punch (or, without one, whose last registration)
    // lies more than `days` days back. reason says which.
    struct RetentionDue
    {
        QString empNum;
        int impressions = 0;
        QString reason;   // "employee removed" or "no punch for N days"
    };
    DbResult<QList<RetentionDue>> fingersDueForDeletion(int days, const QDateTime &now);
    // Deletes the fingers of one employee found due, with its audit entry (what and why, never the
    // templates), in one transaction; returns how many stored impressions went.
    DbResult<int> deleteDueFingers(const RetentionDue &due);
    // The office setting FingerRetentionDays (1095 when not set).
    DbResult<int> fingerRetentionDays();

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
    // Schedules (SqlPayrollAdministrationSchedules.cpp): fails naming the first unknown shift of the week.
    DbStatus checkShiftsKnown(const WorkWeek &week);
    DbResult<qint64> insertScheduleRow(const QString &table, const QStringList &columns, const QStringList &marks,
                                       const QVariantList &values);
    // Audit trail (SqlPayrollAdministrationAudit.cpp): one entry inside the caller's transaction.
    DbStatus writeAudit(const QString &action, const QString &recordKey, const QString &empNum,
                        const QJsonObject &before, const QJsonObject &after);
    // Inserts a row (marks: each column's parameter, "?" or a cast) and returns its id; on the file
    // whoColumn is filled with currentUser(), on a server the column's default (the login) fills it.
    DbResult<qint64> insertReturningId(const QString &table, QStringList columns, QStringList marks,
                                       QVariantList values, const QString &whoColumn,
                                       const QString &idColumn = QStringLiteral("id"));

    // The records sealed for storing; refuses plain rows in a database of sealed ones.
    DbResult<QList<QByteArray>> sealedForStoring(const QString &empNum, int finger, const QList<QByteArray> &records);

    DbSession &m_session;
    std::shared_ptr<const TemplateProtection> m_protection;
    DatabaseSettings::Kind m_kind;
    QString m_fileUserName;
    QString m_computer;
};

#pragma once

#include "database/AdminRecords.h"
#include "database/DbRecordSet.h"
#include "database/DbStatus.h"
#include "office/rules/RoundingPolicy.h"
#include "office/rules/Shift.h"
#include "office/rules/WorkWeek.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

// What the EDP office does to a PAYROLL database, on the embedded file and on a
// server alike: registered fingers, employees, departments, terminals and the
// punches. Values are always bound, never pasted into command text. Every
// operation either completes or leaves the database as it was, and fails with a
// message a person can act on.
class PayrollAdministration
{
public:
    virtual ~PayrollAdministration() = default;

    // ---- Registered fingers ----

    // One registered finger of an employee: its position (ISO/IEC 19794-2, 1-10; 0 for rows
    // registered before positions were kept), how many impressions it holds, and when it was
    // registered (invalid for rows written before the date was kept).
    struct RegisteredFinger
    {
        int finger = 0;
        int impressions = 0;
        QDateTime registeredAt;
    };
    // One stored impression of a registered finger: its minutiae record as tbcFingerPrint holds it.
    struct RegisteredImpression
    {
        QString empNum;
        int finger = 0;
        QByteArray record;
    };
    // What the finger registration shows of an employee (the time-keeping master first, then the
    // payroll master); found is false when neither master holds the number.
    struct EmployeeCard
    {
        bool found = false;
        QString empNum;
        QString name;          // "Lastname, Firstname MiddleName"
        QString department;    // the department's description, or its code when not described
        QByteArray photo;      // JPEG bytes; empty when the employee has none
    };

    // The employee's card; found stays false for an unknown number. Fails with the database's text.
    virtual DbResult<EmployeeCard> fingerEmployee(const QString &empNum) = 0;
    // Employees whose number starts with text or whose names contain it (at most limit, by number).
    // Fails with the database's text.
    virtual DbResult<QList<EmployeeCard>> findFingerEmployees(const QString &text, int limit) = 0;
    // The employee's registered fingers by position. Fails with the database's text.
    virtual DbResult<QList<RegisteredFinger>> registeredFingers(const QString &empNum) = 0;
    // Every stored impression of every employee, for the search for a finger registered twice.
    // Fails with the database's text.
    virtual DbResult<QList<RegisteredImpression>> registeredImpressions() = 0;
    // Replaces the rows of one finger of an employee of the masters by records, dated now, in one
    // transaction: every row or none. Fails for an unknown employee, a position outside 1-10, no
    // records, or with the database's text; the database is then as before.
    virtual DbStatus replaceFinger(const QString &empNum, int finger, const QList<QByteArray> &records) = 0;
    // Removes one finger of the employee (finger 1-10), or all of them (finger 0); returns how many
    // rows went. Fails with the database's text, leaving every row in place.
    virtual DbResult<int> removeFingers(const QString &empNum, int finger) = 0;

    // ---- Employees, departments, terminals, punches ----

    // Employees of the masters whose number, machine number or name contains text (all when
    // empty), by number, without photo bytes, at most limit rows; fails with the database's text.
    virtual DbResult<QList<EmployeeRecord>> listEmployees(const QString &text, int limit) = 0;
    // One employee with the photo; fails when the number is unknown.
    virtual DbResult<EmployeeRecord> employee(const QString &empNum) = 0;
    // Adds to both masters; fails on a bad or used number, a used machine number or an unknown department.
    virtual DbStatus addEmployee(const EmployeeRecord &employee) = 0;
    // Replaces names, department, machine number and photo in both masters; fails like addEmployee.
    virtual DbStatus editEmployee(const EmployeeRecord &employee) = 0;
    // Removes the employee from both masters with their fingers; the punches stay. Fails when unknown.
    virtual DbStatus removeEmployee(const QString &empNum) = 0;

    // Every department by code with its count of employees; fails with the database's text.
    virtual DbResult<QList<DepartmentRecord>> listDepartments() = 0;
    // Fails on an empty or used code or an empty description.
    virtual DbStatus addDepartment(const QString &code, const QString &description) = 0;
    // Sets the description; fails when the code is unknown.
    virtual DbStatus renameDepartment(const QString &code, const QString &description) = 0;
    // Fails when unknown or still named by employees (the message gives their count).
    virtual DbStatus removeDepartment(const QString &code) = 0;

    // Every terminal row in registration order; fails with the database's text.
    virtual DbResult<QList<TerminalRecord>> listTerminals() = 0;
    // Fails on an empty host name.
    virtual DbStatus addTerminal(const QString &computerName, const QString &saveAs) = 0;
    // Removes every row of that computer (any case); fails when there is none.
    virtual DbStatus removeTerminal(const QString &computerName) = 0;

    // One page of the filter's punches, newest first, starting after cursor; fails on a bad period
    // or with the database's text.
    virtual DbResult<PunchPage> punchPage(const PunchFilter &filter, const PunchPageCursor &cursor, int pageSize) = 0;
    // Every punch of the filter as the time sheet reads it, with the corrections in effect (punches
    // voided are left out, punches added carry their correction), oldest first (one employee's at once,
    // everyone's a day at a time); visit returns false to stop (then this fails with "Cancelled.").
    // Fails on a bad period or with the database's text.
    virtual DbStatus forEachPunchTime(const PunchFilter &filter,
                                      const std::function<bool(const PunchTime &)> &visit) = 0;
    // The employees of the masters whom the filter selects (its one number, its department, or
    // everyone; the period plays no part), with names and department code, without photo, in no
    // particular order: those of the time sheet who may have no punch. An employee in both masters
    // comes once, as the payroll master (tbpMaster) has them. Fails with the database's text.
    virtual DbResult<QList<EmployeeRecord>> selectedEmployees(const PunchFilter &filter) = 0;

    // ---- Corrections ----
    // Each change is one transaction with its audit entry. Every change fails, writing nothing,
    // without a reason, for a date inside a locked period, when the login lacks the right (on a
    // server), or with the database's text.

    // Adds a missing punch; fails for an unknown employee or when the employee has a punch in
    // effect at the same minute. Returns the correction's number.
    virtual DbResult<qint64> addPunch(const QString &empNum, const QDateTime &at, bool timeIn,
                                      const QString &reason) = 0;
    // Voids a punch of the kiosk (tbcHandPunch.id); fails for an unknown punch or one voided already.
    virtual DbResult<qint64> voidPunch(qint64 punchId, const QString &reason) = 0;
    // Voids a punch and adds its right time under one reason; fails as voidPunch and addPunch do.
    virtual DbResult<qint64> replacePunch(qint64 punchId, const QDateTime &at, bool timeIn,
                                          const QString &reason) = 0;
    // Withdraws a correction by a new one; fails for an unknown correction, a withdrawal, or one
    // withdrawn already.
    virtual DbResult<qint64> withdrawCorrection(qint64 correctionId, const QString &reason) = 0;
    // Approves a correction awaiting approval; fails for an unknown correction, one that needs no
    // approval or has it, or one made by this same login.
    virtual DbStatus approveCorrection(qint64 correctionId) = 0;
    // The filter's corrections by number; fails on a period that ends before it starts or with the
    // database's text.
    virtual DbResult<QList<CorrectionRecord>> listCorrections(const CorrectionFilter &filter) = 0;
    // Whether new corrections wait for a second person's approval (off unless a site turns it on).
    virtual DbResult<bool> correctionApprovalRequired() = 0;
    // Turns approval on or off for corrections made from now on; fails like the changes above.
    virtual DbStatus setCorrectionApprovalRequired(bool required) = 0;

    // ---- Locked periods ----

    // Locks the days from-to (both included); fails on a bad period or one overlapping a locked
    // period. Returns the lock's number.
    virtual DbResult<qint64> lockPeriod(const QDate &from, const QDate &to, const QString &reason) = 0;
    // Unlocks; needs a reason and, on a server, the approving role; fails for an unknown or unlocked period.
    virtual DbStatus unlockPeriod(qint64 lockId, const QString &reason) = 0;
    // Every locked period, the unlocked ones too, by number; fails with the database's text.
    virtual DbResult<QList<LockedPeriodRecord>> listLockedPeriods() = 0;

    // ---- Terminals' heartbeats and refused attempts ----

    // Every registered terminal with its last heartbeat, by computer name, and the server's clock.
    // Fails with the database's text.
    virtual DbResult<TerminalBoard> terminalBoard() = 0;
    // The filter's refused attempts, newest first, at most filter.limit; fails on a period that
    // ends before it starts or with the database's text.
    virtual DbResult<QList<RefusedAttemptRecord>> refusedAttempts(const RefusedAttemptFilter &filter) = 0;
    // How many days refused attempts are kept (the site's setting, 90 unless changed).
    virtual DbResult<int> refusedAttemptDays() = 0;
    // Sets it (1-3650 days) with its audit entry; fails like the corrections' changes.
    virtual DbStatus setRefusedAttemptDays(int days) = 0;
    // Deletes the refused attempts older than the kept days, with an audit entry saying how many;
    // returns how many went. Fails with the database's text, deleting nothing.
    virtual DbResult<int> purgeRefusedAttempts() = 0;

    // ---- Audit trail ----

    // Appends one entry in a transaction of its own, for the changes made outside this interface
    // (exports written, upgrades run); fails with the database's text.
    virtual DbStatus recordAudit(const QString &action, const QString &recordKey, const QString &empNum,
                                 const QJsonObject &before, const QJsonObject &after) = 0;
    // The filter's entries, oldest first, at most filter.limit; fails on a bad period or with the
    // database's text.
    virtual DbResult<QList<AuditEntry>> auditEntries(const AuditFilter &filter) = 0;
    // Who this session's changes are recorded as: the server login, or on the embedded file the
    // operating-system user. Fails with the database's text.
    virtual DbResult<QString> currentUser() = 0;

    // ---- Schedules, calendar, rounding ----
    // Each change is one transaction with its audit entry; a refused change writes nothing and
    // says why (or gives the database's text).

    // Every shift, by code.
    virtual DbResult<QList<Shift>> listShifts() = 0;
    // Adds the shift or replaces the one of its code; fails on a shift that cannot be worked
    // (zero length, a break not shorter than the shift: Shift::problem()).
    virtual DbStatus saveShift(const Shift &shift) = 0;
    // Fails for an unknown shift or one a work week or an assignment names.
    virtual DbStatus removeShift(const QString &code) = 0;
    // Every department's work week, by department code.
    virtual DbResult<QHash<QString, WorkWeek>> listDepartmentWeeks() = 0;
    // Sets a department's week (a week without any shift removes it); fails for an unknown shift.
    virtual DbStatus setDepartmentWeek(const QString &departmentCode, const WorkWeek &week) = 0;
    // One employee's assignments (every employee's for an empty number), by employee and date.
    virtual DbResult<QList<ScheduleAssignmentRecord>> listAssignments(const QString &empNum) = 0;
    // Fails for an unknown employee or shift, a period that ends before it starts, or one
    // overlapping another assignment of the employee. Returns its number.
    virtual DbResult<qint64> addAssignment(const ScheduleAssignment &assignment) = 0;
    virtual DbStatus removeAssignment(qint64 id) = 0;
    // The holiday kinds a site has named, by name.
    virtual DbResult<QStringList> listHolidayKinds() = 0;
    virtual DbStatus addHolidayKind(const QString &name) = 0;
    // The holidays of the period, by date (every holiday for an invalid period).
    virtual DbResult<QList<HolidayRecord>> listHolidays(const QDate &from, const QDate &to) = 0;
    // Fails for an unknown kind or a second holiday on that date for the same site (or for
    // everyone). Returns its number.
    virtual DbResult<qint64> addHoliday(const Holiday &holiday) = 0;
    virtual DbStatus removeHoliday(qint64 id) = 0;
    virtual DbResult<RoundingPolicy> roundingPolicy() = 0;
    // Fails on a policy that cannot be kept (RoundingPolicy::problem()).
    virtual DbStatus setRoundingPolicy(const RoundingPolicy &policy) = 0;
};

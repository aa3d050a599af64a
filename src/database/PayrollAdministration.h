#pragma once

#include "database/AdminRecords.h"
#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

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
    // Every punch of the filter, oldest first, fetched a day at a time; visit returns false to
    // stop (then this fails with "Cancelled."). Fails on a bad period or with the database's text.
    virtual DbStatus forEachPunch(const PunchFilter &filter, const std::function<bool(const PunchRecord &)> &visit) = 0;
};

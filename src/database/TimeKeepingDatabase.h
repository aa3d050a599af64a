#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QString>

// Which master table the employee lookup reads, and which of its columns holds
// the number that was typed. Both are fixed names, never outside input.
enum class EmployeeTable { tbpMaster, tbcMaster };
enum class EmployeeKey { empnum, MachineNum };

// The five text arguments of the save procedure, in their order.
struct HandPunch
{
    QString empNum;       // as typed, blanks removed
    QString dateTime;     // "MM/dd/yyyy HH:mm:ss", 24-hour clock
    QString transType;    // "1" TIME IN, "3" TIME OUT
    QString controlCode;  // see ControlCode
    QString terminal;     // the terminal's SaveAs value
};

// Everything the kiosk reads from or writes to the PAYROLL database, one
// operation per procedure or query. Values are always bound, never pasted into
// command text. Every operation fails with the database's own description.
class TimeKeepingDatabase
{
public:
    virtual ~TimeKeepingDatabase() = default;

    // proc_TIMEKEEPING_Search_ComputerName: the terminal rows of this computer (column SaveAs).
    virtual DbResult<DbRecordSet> searchComputerName() = 0;

    // The server's local date and time: one row, column ServerDateTime (date-time); no row is possible.
    virtual DbResult<DbRecordSet> serverDateTime() = 0;
    // True when the server clock is this computer's own clock, so that setting it would change nothing.
    virtual bool serverClockIsLocal() const = 0;

    // proc_TIMEKEEPING_GetEmployeeLogs2: recent punches, newest first; columns by position:
    // date, time, type, employee number, employee name. empNum "" means all employees.
    virtual DbResult<DbRecordSet> getEmployeeLogs2(const QString &empNum, const QString &fromDate,
                                                   const QString &toDate) = 0;

    // The master row(s) whose key column equals empNum, with all columns of the master and
    // Department (the department's Description, or "" when there is none).
    virtual DbResult<DbRecordSet> lookupEmployee(EmployeeTable table, EmployeeKey key, const QString &empNum) = 0;

    // proc_TIMEKEEPING_GetEmployeeLastHandPunch: first row Transdate (date-time), TransType.
    virtual DbResult<DbRecordSet> getEmployeeLastHandPunch(const QString &empNum) = 0;

    // proc_TIMEKEEPING_SaveHandPunch: an error means the punch was not saved.
    virtual DbStatus saveHandPunch(const HandPunch &punch) = 0;

    // proc_TIMEKEEPING_DTRInquery_Initialized: prepares the record of empNum for the period ("MM/dd/yyyy").
    virtual DbStatus dtrInqueryInitialized(const QString &empNum, const QString &fromDate, const QString &toDate) = 0;
    // proc_TIMEKEEPING_DTRInquery: the prepared rows: Date, Day, [Time In], [Time Out].
    virtual DbResult<DbRecordSet> dtrInquery(const QString &empNum) = 0;

    // All columns of the tbcFingerPrint rows of empNum; column FingerPrint holds the template bytes.
    virtual DbResult<DbRecordSet> fingerPrints(const QString &empNum) = 0;
};

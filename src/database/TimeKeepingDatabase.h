#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QString>

// Which master table the employee lookup reads, and which of its columns holds
// the number that was typed. Both are fixed names, never outside input.
enum class EmployeeTable { tbpMaster, tbcMaster };
enum class EmployeeKey { empnum, MachineNum };

// The five text arguments of the save procedure, in their order, and the punch's identity.
struct HandPunch
{
    QString empNum;       // as typed, blanks removed
    QString dateTime;     // "MM/dd/yyyy HH:mm:ss", 24-hour clock
    QString transType;    // "1" TIME IN, "3" TIME OUT
    QString controlCode;  // see ControlCode
    QString terminal;     // the terminal's SaveAs value
    QString punchId = {}; // the kiosk's random UUID of the punch (8-4-4-4-12); empty: saved without one
    // A punch forwarded from a kiosk whose clock was off: why the office should review it, and the
    // seconds the kiosk's clock was behind the server's ("" for none or not measured).
    QString clockReview = {};
    QString clockOffset = {};
};

// How a save ended: stored (or found stored by its id), refused by the database's own checks (it
// answered), or without an answer (cut off, or its outcome could not be learnt): only the last
// may be sent again, with the same id.
struct PunchDelivery
{
    enum class Outcome { Saved, Refused, NoAnswer };
    Outcome outcome = Outcome::NoAnswer;
    DbStatus status;

    bool saved() const { return outcome == Outcome::Saved; }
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

    // proc_TIMEKEEPING_SaveHandPunchWithId (proc_TIMEKEEPING_SaveHandPunch for a punch without an id,
    // or on a database without the punch identity): an error means the punch was not saved. A save
    // whose answer was lost (the connection broke after sending) is resolved by asking whether its
    // id is stored, and sent again with the same id when it is not: an id is never stored twice.
    virtual DbStatus saveHandPunch(const HandPunch &punch) = 0;

    // proc_TIMEKEEPING_HandPunchIdStored: whether the punch of that id is stored.
    virtual DbResult<bool> handPunchStored(const QString &punchId) = 0;

    // saveHandPunch telling a refusal from a save that got no answer.
    virtual PunchDelivery deliverHandPunch(const HandPunch &punch)
    {
        const DbStatus saved = saveHandPunch(punch);
        return {saved.ok() ? PunchDelivery::Outcome::Saved : PunchDelivery::Outcome::Refused, saved};
    }

    // proc_TIMEKEEPING_DTRInquery_Initialized: prepares the record of empNum for the period ("MM/dd/yyyy").
    virtual DbStatus dtrInqueryInitialized(const QString &empNum, const QString &fromDate, const QString &toDate) = 0;
    // proc_TIMEKEEPING_DTRInquery: the prepared rows: Date, Day, [Time In], [Time Out].
    virtual DbResult<DbRecordSet> dtrInquery(const QString &empNum) = 0;

    // All columns of the tbcFingerPrint rows of empNum; column FingerPrint holds the template bytes.
    virtual DbResult<DbRecordSet> fingerPrints(const QString &empNum) = 0;
};

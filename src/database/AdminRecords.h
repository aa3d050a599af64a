#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "office/rules/Holiday.h"
#include "office/rules/ScheduleAssignment.h"

// The rows the EDP office reads and writes through PayrollAdministration.

// One employee of the masters. A null QString is NULL in the database.
struct EmployeeRecord
{
    QString empNum;
    QString machineNum;
    QString lastName;
    QString firstName;
    QString middleName;
    QString departmentCode;
    QString departmentDescription; // read only: the department's description, null when unknown
    QByteArray photo;              // JPEG (or any image); empty when there is none
    bool hasPhoto = false;         // listed rows carry no photo bytes, only whether there is one
};

struct DepartmentRecord
{
    QString code;
    QString description;
    int employees = 0; // read only: how many employees of the masters name it
};

struct TerminalRecord
{
    qint64 id = 0;
    QString computerName;
    QString saveAs;
};

// Which punches: a period of whole days (both included) and at most one of an
// employee or a department (null: everyone).
struct PunchFilter
{
    QDate from;
    QDate to;
    QString empNum;
    QString departmentCode;
};

struct PunchRecord
{
    qint64 id = 0;
    QString empNum;
    QDateTime transDate;
    QString transType; // "1" TIME IN, "3" TIME OUT
    QString controlCode;
    QString terminal;
    QDateTime entryDate;
    QString lastName;
    QString firstName;
    QString departmentCode;
};

// A punch as the time sheet reads it: who, when and which way, with the employee's names.
struct PunchTime
{
    QString empNum;
    QDateTime transDate;
    bool timeIn = false; // TransType "1"; anything else is an OUT
    QString lastName;
    QString firstName;
    QString departmentCode;
    qint64 correctionId = 0;  // the correction that added this punch; 0 for a punch of the kiosk
    QString correctionReason; // its reason
};

// Where the next page of punches starts, newest first: after (transDate, id).
struct PunchPageCursor
{
    QDateTime transDate;
    qint64 id = 0;
    bool atStart() const { return !transDate.isValid(); }
};

struct PunchPage
{
    QList<PunchRecord> rows;
    PunchPageCursor next; // valid when more rows may follow
    bool hasMore = false;
};

// A correction of the punches: it adds a punch, voids one, replaces one (a void and an add
// under one reason) or withdraws an earlier correction. Corrections are never changed or
// removed; who, when and on which computer are recorded by the database.
struct CorrectionRecord
{
    enum class Kind { Add, Void, Replace, Withdraw };

    qint64 id = 0;
    Kind kind = Kind::Add;
    QString empNum;
    qint64 punchId = 0;      // the voided punch (void, replace)
    QDateTime punchDate;     // its time
    QDateTime transDate;     // the added punch (add, replace)
    bool timeIn = false;     // the added punch is a TIME IN
    qint64 withdrawsId = 0;  // the withdrawn correction (withdraw)
    QString reason;
    bool needsApproval = false; // made while approval was required
    QString createdBy;
    QDateTime createdAt;
    QString createdOn;
    QString approvedBy;         // empty until approved
    QDateTime approvedAt;
    QString approvedOn;
    qint64 withdrawnById = 0;   // read only: the withdrawal in effect, 0 when none

    bool pending() const { return needsApproval && approvedBy.isEmpty(); }
    bool withdrawn() const { return withdrawnById != 0; }
    bool inEffect() const { return !pending() && !withdrawn(); }
};

// "add", "void", "replace", "withdraw": the kind's name as stored and shown.
inline QString correctionKindName(CorrectionRecord::Kind kind)
{
    switch (kind) {
    case CorrectionRecord::Kind::Add: return QStringLiteral("add");
    case CorrectionRecord::Kind::Void: return QStringLiteral("void");
    case CorrectionRecord::Kind::Replace: return QStringLiteral("replace");
    case CorrectionRecord::Kind::Withdraw: return QStringLiteral("withdraw");
    }
    return {};
}

// Which corrections: those touching punches of a period (both days included; null dates:
// every period), of one employee (null: everyone), only those awaiting approval.
struct CorrectionFilter
{
    QDate from;
    QDate to;
    QString empNum;
    bool pendingOnly = false;
};

// A period of whole days locked after its payroll: no correction dated inside it takes
// effect while it is locked. Unlocking adds its own record; nothing is removed.
struct LockedPeriodRecord
{
    qint64 id = 0;
    QDate from;
    QDate to;
    QString reason;
    QString lockedBy;
    QDateTime lockedAt;
    QString lockedOn;
    QString unlockedBy; // empty while locked
    QDateTime unlockedAt;
    QString unlockedOn;
    QString unlockReason;

    bool locked() const { return unlockedBy.isEmpty(); }
};

// One entry of the audit trail: who changed what, when and from which computer. The values
// before and after are JSON objects as text (empty when there is no such side).
struct AuditEntry
{
    qint64 id = 0;
    QDateTime at;
    QString who;
    QString computer;
    QString action;    // "employee add", "correction approve", "period lock", ...
    QString recordKey; // the changed record's key: "10201", "ACC", "correction 7"
    QString empNum;    // the employee concerned, when there is one
    QString before;
    QString after;
};

// Which audit entries: made on days of a period (null dates: any), naming an employee, by a login.
struct AuditFilter
{
    QDate from;
    QDate to;
    QString empNum;
    QString who;
    int limit = 1000;
};

// An employee's own work week for a range of dates, with its number.
struct ScheduleAssignmentRecord
{
    qint64 id = 0;
    ScheduleAssignment assignment;
};

// A holiday of the calendar, with its number.
struct HolidayRecord
{
    qint64 id = 0;
    Holiday holiday;
};

// A registered terminal as its kiosk last reported itself (tbcTerminalHeartbeat). Times are the
// server's wall clock (naive, kept as UTC) except those the kiosk reports of itself.
struct TerminalStatusRecord
{
    QString computerName;
    QString saveAs;
    bool seen = false;          // false: no heartbeat since the terminal was registered (the rest is empty)
    QString programVersion;
    QDateTime startedAt;        // the kiosk's clock
    QString readerState;        // "connected", "disconnected" or "none"
    QString readerDevice;
    int clockOffsetSeconds = 0; // the kiosk's clock ahead of the server's (negative: behind)
    int backlog = 0;            // punches kept on the kiosk, not yet forwarded
    QDateTime oldestBacklog;    // the oldest of them (the kiosk's clock); invalid when none
    QDateTime lastPunch;        // the kiosk's clock; invalid when none
    int intervalSeconds = 30;   // how often it reports
    QDateTime lastSeen;         // the server's clock
};

// Every registered terminal, and the server's clock at the moment they were read (what "stale" is
// measured against).
struct TerminalBoard
{
    QDateTime serverNow;
    QList<TerminalStatusRecord> terminals;
};

// One attempt a kiosk refused (tbcRefusedAttempt). Reasons: "finger not matched", "unknown
// number", "too soon", "repeat not confirmed", "reader fault", "database fault".
struct RefusedAttemptRecord
{
    qint64 id = 0;
    QString computerName;
    QDateTime attemptedAt; // the kiosk's clock
    QString empNum;        // the number typed; empty when none
    QString transType;     // "1" TIME IN, "3" TIME OUT, "5" VERIFY; empty when none
    QString reason;
    QDateTime recordedAt;  // the server's clock
};

// Which refused attempts: of a period of whole days (null dates: any), of one number typed.
struct RefusedAttemptFilter
{
    QDate from;
    QDate to;
    QString empNum;
    int limit = 10000;
};

#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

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

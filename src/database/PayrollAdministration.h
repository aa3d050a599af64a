#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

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
};

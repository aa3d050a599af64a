#pragma once

#include "database/DbStatus.h"
#include "kiosk/TransactionKind.h"

#include <QString>

// The screen's workflow procedures that its units call across each other.
// frmMain implements them by handing each to the unit that owns it.
class KioskWorkflow
{
public:
    virtual ~KioskWorkflow() = default;
    virtual void ClearEmployeeFields(bool ClearNumber) = 0;
    // True when the employee in the number box was found and shown.
    virtual bool LookupEmployee() = 0;
    virtual void Process() = 0;
    // True when the punch may be saved now.
    virtual bool CheckLastPunch(TransactionKind Transaction) = 0;
    virtual void SavePunch(TransactionKind Transaction) = 0;
    virtual void ShowDailyTimeRecord() = 0;
    // Fails with the database's description; the grid is then unchanged.
    virtual DbStatus LoadEmployeeLogs(const QString &EmpNum) = 0;
    virtual void FormatLogsGrid() = 0;
};

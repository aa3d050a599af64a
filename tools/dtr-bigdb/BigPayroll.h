#pragma once

#include "database/DbStatus.h"

#include <QString>
#include <functional>

// What the big PAYROLL file holds.
struct BigPayrollSize
{
    int employees = 10000;
    qint64 punches = 2000000;
    QString hostName;          // registered as terminal T01
};

// Makes a new embedded PAYROLL file for load measurements: employees with a
// portrait each, two punches a working day going back from yesterday until the
// count is reached, and this computer as a terminal. Fails when the file exists
// or cannot be written.
DbStatus createBigPayroll(const QString &path, const BigPayrollSize &size,
                          const std::function<void(const QString &)> &progress);

#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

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

    // ---- Employees, departments, terminals, punches ----
};

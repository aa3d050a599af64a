#pragma once

#include "database/TimeKeepingDatabase.h"

#include <QColor>
#include <QString>

// What the site code changes in the kiosk, resolved once when the screen is
// built: a new site is a new case in forSite(), not a search through the units.
struct SiteRules
{
    // The rules of a site code, compared whole and case-sensitive; any unknown
    // code gets those of the default site ("ORV" itself differs in its master table
    // and shares the 15-minute rule with "GIRT"). System colours are read now.
    static SiteRules forSite(const QString &SiteCode);

    // The large clock's two copies.
    QColor clockUpper;
    QColor clockLower;
    // Green bars, green employee fields and a green transaction caption (else blue).
    bool greenScheme = false;
    QColor transactionColour;
    // Digits typed before the employee is looked up.
    int lookupMinimumDigits = 3;
    EmployeeTable employeeTable = EmployeeTable::tbcMaster;
    EmployeeKey employeeKey = EmployeeKey::empnum;
    // A punch within 15 minutes of the last one is refused.
    bool fifteenMinuteRule = false;
    // The logs grid: green fixed row and a left-aligned name column 6500 twips wide,
    // or a light-cyan first row and a name column 6750 twips wide.
    bool greenLogsGrid = false;
};

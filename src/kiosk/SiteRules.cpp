/*
 * Turns a site code into a filled SiteRules value by plain comparisons; fields that no branch sets
 * keep the defaults of the struct.
 */
#include "kiosk/SiteRules.h"

#include "kiosk/SystemColours.h"

SiteRules SiteRules::forSite(const QString &SiteCode)
{
    const bool pasken = SiteCode == QLatin1String("PASKEN");
    SiteRules rules;
    if (SiteCode == QLatin1String("TELB")) {
        rules.clockUpper = QColor(0, 0, 0);
        rules.clockLower = QColor(0, 0, 255);
    } else if (SiteCode == QLatin1String("WUK")) {
        // These two follow the desktop's palette as it is at this call; a later palette change
        // does not reach the returned rules.
        rules.clockUpper = SystemColours::menuText();
        rules.clockLower = SystemColours::buttonFace();
    } else if (!pasken) {
        rules.clockUpper = QColor(0, 0, 0);
        rules.clockLower = QColor(255, 255, 255);
    } else {
        rules.clockUpper = QColor(0, 64, 0);
        rules.clockLower = QColor(128, 255, 128);
    }
    rules.greenScheme = pasken;
    rules.transactionColour = pasken ? QColor(0, 128, 0) : QColor(0, 0, 255);
    // The || binds tighter than the ?:, so both PASKEN and WUK get 1 and other codes get 3.
    rules.lookupMinimumDigits = pasken || SiteCode == QLatin1String("WUK") ? 1 : 3;
    if (SiteCode == QLatin1String("ORV"))
        rules.employeeTable = EmployeeTable::tbpMaster;
    else if (pasken)
        rules.employeeKey = EmployeeKey::MachineNum;
    rules.fifteenMinuteRule = SiteCode == QLatin1String("ORV") || SiteCode == QLatin1String("GIRT");
    rules.greenLogsGrid = pasken;
    return rules;
}

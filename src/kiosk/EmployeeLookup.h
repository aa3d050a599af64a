#pragma once

#include "database/DbStatus.h"

#include <QImage>
#include <QString>
#include <QVariant>

class TimeKeepingDatabase;
struct SiteRules;

// An employee as the screen shows one: name, department and photo (null when
// there is none or it cannot be decoded).
struct FoundEmployee
{
    bool found = false;   // false: no employee has that number
    QString name;
    QString department;
    QImage photo;
};

// Finds the employee of a number in the site's master table.
class EmployeeLookup
{
public:
    static inline const QString kFault = QStringLiteral("Employee lookup failed. Please contact EDP.");

    EmployeeLookup(TimeKeepingDatabase &database, const SiteRules &rules) : m_database(database), m_rules(rules) {}

    // Fails with the database's description; an unknown number is found == false.
    DbResult<FoundEmployee> LookupEmployee(const QString &E) const;

    // "Last, First M." — with a trailing blank when there is no middle name; NULL counts as empty.
    static QString displayName(const QVariant &last, const QVariant &first, const QVariant &middle);

private:
    TimeKeepingDatabase &m_database;
    const SiteRules &m_rules;
};

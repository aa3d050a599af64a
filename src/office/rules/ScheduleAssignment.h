#pragma once

#include "office/rules/WorkWeek.h"

// An employee's own work week for a range of dates, overriding the department's.
struct ScheduleAssignment
{
    QString empNum;
    QDate from;
    QDate to; // inclusive
    WorkWeek week;

    bool covers(QDate date) const { return date >= from && date <= to; }
    bool overlaps(const ScheduleAssignment &other) const
    {
        return empNum == other.empNum && from <= other.to && other.from <= to;
    }
};

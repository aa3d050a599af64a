#pragma once

#include "office/rules/ScheduleAssignment.h"
#include "office/rules/Shift.h"

#include <QHash>
#include <QList>

// Every shift, department work week and employee assignment, answering which shift an employee
// works on a date.
class ScheduleBook
{
public:
    struct Lookup
    {
        bool hasSchedule = false;     // a work week applies (the employee's or the department's)
        const Shift *shift = nullptr; // null on a rest day or without a schedule
    };

    void addShift(const Shift &shift);
    void setDepartmentWeek(const QString &departmentCode, const WorkWeek &week);
    void addAssignment(const ScheduleAssignment &assignment);

    Lookup on(const QString &empNum, const QString &departmentCode, QDate date) const;
    const Shift *shift(const QString &code) const;

private:
    QHash<QString, Shift> m_shifts;
    QHash<QString, WorkWeek> m_departmentWeeks;
    QHash<QString, QList<ScheduleAssignment>> m_assignments; // by employee
};

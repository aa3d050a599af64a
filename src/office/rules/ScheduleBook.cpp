/*
 * Stores shifts, department weeks and personal assignments by key, then resolves a date in two
 * steps: first to a work week, then through that week's shift code to a shift. The pointers handed
 * out lead into the book's own storage, so they must not be kept across changes to it.
 */
#include "office/rules/ScheduleBook.h"

void ScheduleBook::addShift(const Shift &shift)
{
    m_shifts.insert(shift.code, shift);
}

void ScheduleBook::setDepartmentWeek(const QString &departmentCode, const WorkWeek &week)
{
    m_departmentWeeks.insert(departmentCode, week);
}

void ScheduleBook::addAssignment(const ScheduleAssignment &assignment)
{
    m_assignments[assignment.empNum] << assignment;
}

const Shift *ScheduleBook::shift(const QString &code) const
{
    const auto it = m_shifts.constFind(code);
    return it == m_shifts.cend() ? nullptr : &it.value();
}

ScheduleBook::Lookup ScheduleBook::on(const QString &empNum, const QString &departmentCode, QDate date) const
{
    const WorkWeek *week = nullptr;
    const auto own = m_assignments.constFind(empNum);
    if (own != m_assignments.cend()) {
        // The first assignment added that covers the date wins, even if a later one overlaps it.
        for (const ScheduleAssignment &assignment : own.value()) {
            if (assignment.covers(date)) {
                week = &assignment.week;
                break;
            }
        }
    }
    if (!week) {
        const auto department = m_departmentWeeks.constFind(departmentCode);
        if (department != m_departmentWeeks.cend())
            week = &department.value();
    }
    Lookup lookup;
    if (!week)
        return lookup;
    lookup.hasSchedule = true;
    const QString &code = week->shiftOn(date);
    // A code without a stored shift leaves the pointer null while hasSchedule stays true, just
    // like a rest day.
    if (!code.isEmpty())
        lookup.shift = shift(code);
    return lookup;
}

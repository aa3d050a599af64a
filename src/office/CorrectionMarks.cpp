/*
 * Sorts the corrections in effect into two collections: the punches they void, keyed by punch id,
 * and the punches they add, as rows ready for export. load fills both from the database, and a
 * replacement can go into both since it voids one punch and adds another. markVoids then writes
 * the reasons of plain voids onto the matching days of a time sheet already built.
 */
#include "office/CorrectionMarks.h"

#include <algorithm>

DbResult<CorrectionMarks> CorrectionMarks::load(PayrollAdministration &admin, const PunchFilter &filter,
                                                bool withAddedPunches)
{
    using Result = DbResult<CorrectionMarks>;
    CorrectionFilter which;
    which.from = filter.from;
    which.to = filter.to;
    which.empNum = filter.empNum.trimmed();
    const auto corrections = admin.listCorrections(which);
    if (!corrections.ok())
        return Result::failure(corrections.status.description());
    CorrectionMarks marks;
    // These pointers lead into corrections.value, which therefore has to stay unchanged until the
    // rows are built.
    QList<const CorrectionRecord *> adds;
    for (const CorrectionRecord &c : corrections.value) {
        if (!c.inEffect() || c.kind == CorrectionRecord::Kind::Withdraw)
            continue;
        if (c.kind != CorrectionRecord::Kind::Add && c.punchId > 0)
            marks.m_voided.insert(c.punchId, {c.empNum, c.punchDate, c.reason, c.kind == CorrectionRecord::Kind::Replace});
        // The new time is checked by itself: a replacement can void a punch inside the period and
        // add one outside it.
        if (withAddedPunches && c.kind != CorrectionRecord::Kind::Void && c.transDate.date() >= filter.from
            && c.transDate.date() <= filter.to)
            adds << &c;
    }
    if (adds.isEmpty())
        return {std::move(marks), DbStatus::success()};
    // The names and department of the employees selected; with a department, only its people count.
    const auto employees = admin.selectedEmployees(filter);
    if (!employees.ok())
        return Result::failure(employees.status.description());
    QHash<QString, const EmployeeRecord *> byNumber;
    for (const EmployeeRecord &e : employees.value)
        byNumber.insert(e.empNum, &e);
    const bool byDepartment = !filter.departmentCode.trimmed().isEmpty();
    for (const CorrectionRecord *c : std::as_const(adds)) {
        const EmployeeRecord *e = byNumber.value(c->empNum);
        // With a department given, someone missing from the selection is dropped; otherwise the
        // punch stays, with the names left blank.
        if (byDepartment && !e)
            continue;
        PunchRecord p;
        p.empNum = c->empNum;
        p.transDate = c->transDate;
        // These are the codes that the punches export names TIME IN and TIME OUT.
        p.transType = c->timeIn ? QStringLiteral("1") : QStringLiteral("3");
        p.entryDate = c->createdAt;
        if (e) {
            p.lastName = e->lastName;
            p.firstName = e->firstName;
            p.departmentCode = e->departmentCode;
        }
        marks.m_added << AddedPunch{p, QStringLiteral("correction %1: %2").arg(c->id).arg(c->reason)};
    }
    // Equal times keep the order in which the corrections were listed.
    std::stable_sort(marks.m_added.begin(), marks.m_added.end(),
                     [](const AddedPunch &a, const AddedPunch &b) { return a.punch.transDate > b.punch.transDate; });
    return {std::move(marks), DbStatus::success()};
}

void CorrectionMarks::markVoids(QList<TimeSheetEmployee> &sheet) const
{
    if (m_voided.isEmpty())
        return;
    QHash<QString, TimeSheetEmployee *> byNumber;
    for (TimeSheetEmployee &e : sheet)
        byNumber.insert(e.empNum, &e);
    // A hash yields its values in arbitrary order; sorting puts several notes on one day in punch
    // order.
    QList<Void> voids = m_voided.values();
    std::sort(voids.begin(), voids.end(), [](const Void &a, const Void &b) { return a.punchDate < b.punchDate; });
    for (const Void &v : std::as_const(voids)) {
        TimeSheetEmployee *e = byNumber.value(v.empNum);
        // A replacement is noted on the day of the punch it added, under its one reason.
        if (!e || v.replaced)
            continue;
        // Noted on the date of the voided punch itself, the day the office looks for it.
        const auto day = std::find_if(e->days.begin(), e->days.end(),
                                      [&](const TimeSheetDay &d) { return d.date == v.punchDate.date(); });
        // A void whose date has no day in the sheet leaves no note.
        if (day != e->days.end())
            day->corrections << QStringLiteral("punch voided: %1").arg(v.reason);
    }
}

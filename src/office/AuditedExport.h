#pragma once

#include "database/PayrollAdministration.h"

#include <QIODevice>
#include <functional>

// An export handed to payroll, recorded in the audit trail (who, what, the period and the file,
// never the data) and, when the office asks for it, the period it covers locked with it.
namespace AuditedExport {

struct Request
{
    QString what;          // "punches csv", "timesheet csv", "timesheet pdf"
    PunchFilter filter;    // the period and the people exported
    QString path;          // the file written; empty for standard output
    bool lockPeriod = false;
};

// Writes through write into a file set aside, then locks the filter's period when asked (the lock
// and its own audit entry in one transaction), appends the export's audit entry and only then moves
// the file into place. A failure at any step leaves no file and says which step failed; a lock
// already made stays (it is a change of its own, audited).
DbStatus toFile(PayrollAdministration &admin, const Request &request,
                const std::function<DbStatus(QIODevice &)> &write);
// The audit entry of an export written elsewhere (standard output); fails with the database's text.
DbStatus record(PayrollAdministration &admin, const Request &request, qint64 lockId = 0);

} // namespace AuditedExport

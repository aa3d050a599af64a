#pragma once

#include "database/DbStatus.h"

#include <functional>

class EmbeddedConnection;
class QSqlDatabase;
class QString;

// Fills an empty PAYROLL file with a demo company: departments, employees in
// both masters (portraits, some without photo, middle name or known
// department), this computer as terminal "T01", and a few days of punches.
DbStatus fillDemoCompany(EmbeddedConnection &connection, const std::function<void(const QString &)> &progress);

// The same on any open PAYROLL database: the embedded file keeps punch times as
// text, a server as date-times.
enum class PunchTimeColumn { Text, DateTime };
DbStatus fillDemoCompany(QSqlDatabase db, const QString &hostName, PunchTimeColumn punchTimes,
                         const std::function<void(const QString &)> &progress);

inline constexpr int kDemoEmployeeCount = 48;

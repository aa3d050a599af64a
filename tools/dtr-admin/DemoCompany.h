#pragma once

#include "DbStatus.h"

#include <functional>

class EmbeddedConnection;

// Fills an empty PAYROLL file with a demo company: departments, employees in
// both masters (portraits, some without photo, middle name or known
// department), this computer as terminal "T01", and a few days of punches.
DbStatus fillDemoCompany(EmbeddedConnection &connection, const std::function<void(const QString &)> &progress);

inline constexpr int kDemoEmployeeCount = 48;

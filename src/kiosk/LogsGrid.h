#pragma once

#include "database/DbStatus.h"

#include <QString>

struct KioskContext;

// The grid of recent punches: loading it from the database and giving it its
// five headed columns, widths, alignment and site colours.
class LogsGrid
{
public:
    static inline const QString kFormat = QStringLiteral(" DATE | TIME | TYPE | EMPNUM | EMPLOYEE NAME ");

    explicit LogsGrid(KioskContext &context) : m_context(context) {}

    // Fails with the database's description; an empty result leaves the grid as it was.
    DbStatus LoadEmployeeLogs(const QString &EmpNum);
    void FormatLogsGrid();

private:
    KioskContext &m_context;
};

#pragma once

#include "database/schema/SchemaStep.h"

#include <QList>
#include <QString>

// The T-SQL script that upgrades a SQL Server PAYROLL database, for a site to run with sqlcmd
// (dtr-admin cannot reach every site's server). The script reads the version itself: it
// creates the history for a database made before it, skips the steps already applied, and runs
// each other step and its history row in one transaction under an application lock, so that
// running it twice, or twice at once, applies each step once. It stops at the first error
// (":on error exit"), the failed step rolled back.
namespace SqlServerUpgradeScript {

// programVersion names the writer in the script's heading.
QString write(const QList<SchemaStep> &steps, const QString &programVersion);

} // namespace SqlServerUpgradeScript

#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbStatus.h"
#include "database/schema/SchemaStep.h"

// Reads one step file: its number and name from the file name ("NNN-short-name.sql"), the
// header comments ("-- description: ...", "-- additive: yes|no"), then the statements:
// for SQLite and PostgreSQL each ends with ";" at the end of a line (dollar-quoted bodies
// kept whole), for SQL Server the batches between lines "GO".
namespace SchemaStepFile {

DbResult<SchemaStep> parse(const QString &fileName, const QString &text, DatabaseSettings::Kind kind);

} // namespace SchemaStepFile

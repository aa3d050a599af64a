#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbStatus.h"
#include "database/schema/SchemaStep.h"

#include <QList>

// The schema steps built into this program (sql/<backend>/steps/, compiled in as
// resources so that no loose file is needed at a kiosk).
namespace SchemaSteps {

// The folder of a backend's steps under sql/: "sqlite", "postgresql" or "sqlserver".
QString folderOf(DatabaseSettings::Kind kind);

// Every step of the backend in number order; fails naming a file that does not read as a
// step, a number given twice, or a number missing between 001 and the last.
DbResult<QList<SchemaStep>> compiled(DatabaseSettings::Kind kind);

// Reads the steps of a folder (the resource folder of compiled(), or a folder of files).
DbResult<QList<SchemaStep>> fromFolder(const QString &folder, DatabaseSettings::Kind kind);

// The newest schema version this program knows: the last step's number (1 without steps).
int newestVersion();

} // namespace SchemaSteps

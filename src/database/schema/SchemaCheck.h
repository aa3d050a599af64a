#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbStatus.h"

class DbSession;

// The check every program makes at start: it works on a database at the newest schema version
// it knows, and on a newer one whose later steps all only add (their history rows say so, so a
// program need not know those steps). An older database, one newer by a step that changes what
// exists, one that is not a PAYROLL database or whose history has a gap: refused with the one
// message to show.
namespace SchemaCheck {

// newestKnown: the program's newest version (SchemaSteps::newestVersion()).
DbStatus check(DbSession &session, DatabaseSettings::Kind kind, int newestKnown);
DbStatus check(DbSession &session, DatabaseSettings::Kind kind);

} // namespace SchemaCheck

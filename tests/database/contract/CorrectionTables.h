#pragma once

#include "database/DbSession.h"

// The tables of corrections, locked periods and the audit trail on a test database, empty.
// A database made before those tables existed is given them from the step's own script.
namespace CorrectionTables {

DbStatus prepare(DbSession &session, bool embedded);

} // namespace CorrectionTables

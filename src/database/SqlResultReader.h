#pragma once

#include "database/DbRecordSet.h"

class QSqlQuery;

// Copies every row of an executed query into a record set, NULLs as invalid values.
DbRecordSet readRecordSet(QSqlQuery &query);

#pragma once

#include "database/DbStatus.h"

#include <QSqlDatabase>
#include <functional>

// Runs work in one transaction on db: committed when it succeeds, rolled back
// when it fails, so that a command either completes or changes nothing.
DbStatus inTransaction(QSqlDatabase db, const std::function<DbStatus()> &work);

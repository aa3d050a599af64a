#pragma once

#include "database/DbStatus.h"

// A server's refusal for want of a right, said plainly: which change this login may not make and
// which role grants it. Any other failure is kept as it is.
namespace MissingRight {

// True when the server's text says the login lacks a right (PostgreSQL's "permission denied",
// SQL Server's "permission was denied").
bool isMissingRight(const DbStatus &status);

// status itself, or for a missing right "This login may not <doing>; that needs the <role> role."
// followed by the server's text. A status explained already is kept.
DbStatus explain(const DbStatus &status, const QString &doing, const QString &role);

} // namespace MissingRight

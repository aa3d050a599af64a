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

// status itself, or for a missing right not explained already "This login may not <verb> <object>
// on this server; a role that grants it is needed." followed by the server's text, the verb and
// object read from that text (PostgreSQL's SQLSTATE 42501 "permission denied for table x", SQL
// Server's errors 229 and 230 "The INSERT permission was denied on the object 'x'").
DbStatus plainly(const DbStatus &status);

} // namespace MissingRight

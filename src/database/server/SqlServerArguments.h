#pragma once

#include "database/DbStatus.h"

#include <QStringList>

// SQL Server cuts a procedure argument that is longer than its parameter
// without a word, so a long employee number could be compared by its first
// characters only. Our procedures take every argument as nvarchar(4000); the
// kiosk refuses a longer one before it is sent.
namespace SqlServerArguments {

// The widest argument the procedures take, in characters.
constexpr int kMaxCharacters = 4000;

// Fails, naming the procedure and the argument's position, when an argument is longer than kMaxCharacters.
DbStatus check(const QString &procedure, const QStringList &arguments);

} // namespace SqlServerArguments

#pragma once

#include <QString>

// Files the project creates that hold personal data (database files, exports,
// logs) are readable by their owner alone: created 0600, never left to the
// umask. Each function says how it failed in *error (may be null).
namespace OwnerOnlyFile {

// Creates path as a new empty file with mode 0600; false when it already
// exists or cannot be created.
bool createEmpty(const QString &path, QString *error);

// Sets mode 0600 on a file created by other means (a library, a rename);
// false when the file is missing or its mode cannot be changed.
bool restrictToOwner(const QString &path, QString *error);

// True when the group or others may read path (an existing file made before
// files were created owner-only, or loosened by hand).
bool othersMayRead(const QString &path);

} // namespace OwnerOnlyFile

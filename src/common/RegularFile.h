#pragma once

#include "common/Status.h"

#include <QFileInfo>

// Files read whole (pictures, photos) must be regular files, checked before they are opened:
// opening a FIFO waits for a writer that may never come, and a device may never end.
namespace RegularFile {

// Success when path names a regular file (symbolic links followed); otherwise the reason,
// "no such file" or "not a regular file", for the caller to put beside the path.
inline Status check(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Status::failure(QStringLiteral("no such file"));
    if (!info.isFile())
        return Status::failure(QStringLiteral("not a regular file"));
    return Status::success();
}

} // namespace RegularFile

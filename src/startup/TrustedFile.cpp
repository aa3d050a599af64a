/*
 * Refuses a file that someone other than the current user or root could alter or swap for another.
 * It resolves links first, checks the owner and mode of the file itself, then walks up through its
 * folders to the root; the first fault ends the walk and becomes the message.
 */
#include "startup/TrustedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace TrustedFile {

namespace {

bool ownedByUserOrRoot(const struct stat &st)
{
    return st.st_uid == 0 || st.st_uid == ::geteuid();
}

} // namespace

QString untrustedReason(const QString &path, const QString &what)
{
    // The real file and folders behind links: a link's target is what gets read.
    const QString real = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath gives "" for a missing file and also for a link whose target is gone.
    if (real.isEmpty())
        return QStringLiteral("The %1 %2 does not exist.").arg(what, path);
    struct stat st{};
    if (::stat(QFile::encodeName(real).constData(), &st) != 0)
        return QStringLiteral("The %1 %2 cannot be read.").arg(what, path);
    if (!ownedByUserOrRoot(st) || (st.st_mode & (S_IWGRP | S_IWOTH)))
        return QStringLiteral("The %1 %2 can be changed by other users than its owner (it must belong to this user or "
                              "root and not be group- or world-writable: chmod go-w).")
            .arg(what, path);
    QString folder = QFileInfo(real).absolutePath();
    for (;;) {
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
            return QStringLiteral("The folder %1 of the %2 %3 cannot be read.").arg(folder, what, path);
        // Mode 0775 fails here while 1777 passes: with the sticky bit others may add entries but
        // not rename or delete this one.
        const bool othersMayReplace = (st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX);
        if (!ownedByUserOrRoot(st) || othersMayReplace)
            return QStringLiteral("The %1 %2 lies in the folder %3, which other users than its owner can change "
                                  "(it must belong to this user or root and not be group- or world-writable).")
                .arg(what, path, folder);
        // The root's parent is the root again, so without this break the loop would never end.
        if (folder == QLatin1String("/"))
            break;
        folder = QFileInfo(folder).absolutePath();
    }
    return {};
}

} // namespace TrustedFile

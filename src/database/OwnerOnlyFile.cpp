/*
 * Sets and checks owner-only file modes through POSIX calls; the two setters report a failure with
 * errno's text.
 */
#include "database/OwnerOnlyFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnlyFile {

namespace {
// Returns false in every case, so a caller can report and fail in one statement.
bool failed(QString *error, const QString &what, const QString &path)
{
    if (error)
        *error = QStringLiteral("Cannot %1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}
} // namespace

bool createEmpty(const QString &path, QString *error)
{
    // O_EXCL makes an existing path, even a dangling symlink, fail with EEXIST instead of being
    // opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(error, QStringLiteral("create"), path);
    // The umask can only take bits away; fchmod makes the mode exact.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok || failed(error, QStringLiteral("restrict the mode of"), path);
}

bool restrictToOwner(const QString &path, QString *error)
{
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0)
        return failed(error, QStringLiteral("restrict the mode of"), path);
    return true;
}

bool othersMayRead(const QString &path)
{
    // A failed stat also gives false; mode 0640 gives true, 0620 false.
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH));
}

} // namespace OwnerOnlyFile

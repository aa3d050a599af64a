/*
 * Asks the file system which device and inode a path leads to, following links, and leaves the
 * identity invalid when it cannot.
 */
#include "database/embedded/EmbeddedFileIdentity.h"

#include <QFile>

#include <sys/stat.h>

EmbeddedFileIdentity EmbeddedFileIdentity::of(const QString &path)
{
    EmbeddedFileIdentity identity;
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (!name.isEmpty() && ::stat(name.constData(), &info) == 0) {
        identity.m_valid = true;
        identity.m_device = info.st_dev;
        identity.m_inode = info.st_ino;
    }
    return identity;
}

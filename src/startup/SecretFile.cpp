/*
 * Reads a one-line password from an owner-only file or from a systemd credential. Both routes end
 * in readSecret, which fetches the raw bytes and lets firstLine turn them into text and wipe them.
 * The file route checks type and permissions beforehand; the credential route checks only that the
 * file exists.
 */
#include "startup/SecretFile.h"

#include "database/SecretMemory.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
// The first line as text; bytes read are wiped, and no buffer but these ever holds them.
QString firstLine(QByteArray &bytes)
{
    // Without a line break the whole content counts. For "abc\r\ndef" end is 4, then 3 once the
    // carriage return is dropped, which gives "abc".
    qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        end = bytes.size();
    if (end > 0 && bytes.at(end - 1) == '\r')
        --end;
    QString line = QString::fromUtf8(bytes.constData(), end);
    // Has to follow the conversion, which copies the characters into the QString.
    SecretMemory::wipe(bytes);
    return line;
}

SecretReadResult readSecret(const QString &path)
{
    // Unbuffered: QFile's own read buffer would keep a copy after the file is closed.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {{}, QStringLiteral("The password file %1 cannot be read: %2").arg(path, file.errorString())};
    // Allocated once at full size, so the buffer does not grow during the read and leave copies
    // behind.
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    const qint64 read = file.read(bytes.data(), bytes.size());
    if (read < 0) {
        SecretMemory::wipe(bytes);
        return {{}, QStringLiteral("The password file %1 cannot be read: %2").arg(path, file.errorString())};
    }
    bytes.truncate(read);
    return {firstLine(bytes), {}};
}
} // namespace

SecretReadResult readOwnerOnlySecret(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {{}, QStringLiteral("The password file %1 does not exist.").arg(path)};
    if (!S_ISREG(st.st_mode))
        return {{}, QStringLiteral("The password file %1 is not a plain file.").arg(path)};
    // The owner's own bits are not looked at: 0400 passes, 0604 is refused.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return {{}, QStringLiteral("The password file %1 has group or world access; permissions should be "
                                   "u=rw (0600) or less.")
                        .arg(path)};
    return readSecret(path);
}

SecretReadResult readSystemdCredential(const QString &name)
{
    const QString directory = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (directory.isEmpty())
        return {};
    const QString path = directory + QLatin1Char('/') + name;
    // Tested first because a missing credential is no error, while one that exists but cannot be
    // opened is.
    if (!QFileInfo::exists(path))
        return {};
    return readSecret(path);
}

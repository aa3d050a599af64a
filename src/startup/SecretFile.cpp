#include "startup/SecretFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
QString firstLine(const QByteArray &bytes)
{
    QByteArray line = bytes;
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

SecretReadResult readSecret(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("The password file %1 cannot be read: %2").arg(path, file.errorString())};
    return {firstLine(file.read(64 * 1024)), {}};
}
} // namespace

SecretReadResult readOwnerOnlySecret(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {{}, QStringLiteral("The password file %1 does not exist.").arg(path)};
    if (!S_ISREG(st.st_mode))
        return {{}, QStringLiteral("The password file %1 is not a plain file.").arg(path)};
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
    if (!QFileInfo::exists(path))
        return {};
    return readSecret(path);
}

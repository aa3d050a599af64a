/*
 * Reads and writes a template key as one line of hexadecimal text. A named file must pass checks
 * of its type and permissions before readKey decodes it, while a credential goes to readKey
 * directly. A read ends in a valid key, in an error text, or in neither when there is no key. The
 * local buffers that hold key digits or bytes are overwritten before they are released.
 */
#include "privacy/TemplateKeyFile.h"

#include <QFile>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TemplateKeyRead readKey(const QString &path)
{
    // Unbuffered: QFile's own read buffer would keep a copy after the file is closed.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {{}, QStringLiteral("The template key file %1 cannot be read: %2").arg(path, file.errorString())};
    QByteArray text(256, Qt::Uninitialized);
    const qint64 read = file.read(text.data(), text.size());
    if (read < 0) {
        sodium_memzero(text.data(), size_t(text.size()));
        return {{}, QStringLiteral("The template key file %1 cannot be read: %2").arg(path, file.errorString())};
    }
    qsizetype length = qsizetype(read);
    // Line breaks and spaces at the end are dropped: 64 digits and a line break are read as 65
    // bytes and leave length 64. A blank file leaves 0, which skips decoding and returns neither
    // key nor error.
    while (length > 0 && (text.at(length - 1) == '\n' || text.at(length - 1) == '\r' || text.at(length - 1) == ' '))
        --length;
    TemplateKeyRead result;
    if (length > 0) {
        QByteArray bytes(TemplateKey::kSize, Qt::Uninitialized);
        size_t decoded = 0;
        const char *end = nullptr;
        // Decoding stops at the first character that is not a hexadecimal digit and leaves end
        // there. The result code alone is not enough: 62 digits decode without failure to 31
        // bytes, and 64 digits followed by other text leave end short of the full length.
        if (sodium_hex2bin(reinterpret_cast<unsigned char *>(bytes.data()), size_t(bytes.size()), text.constData(),
                           size_t(length), nullptr, &decoded, &end) != 0
            || decoded != size_t(TemplateKey::kSize) || end != text.constData() + length)
            result.error = QStringLiteral("The template key file %1 does not hold a key (one line of 64 hexadecimal digits).")
                               .arg(path);
        else
            result.key = TemplateKey(bytes);
        // Runs whether or not decoding worked; TemplateKey has made its own deep copy by now.
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
    sodium_memzero(text.data(), size_t(text.size()));
    return result;
}

} // namespace

TemplateKeyRead readTemplateKeyFile(const QString &path)
{
    if (sodium_init() < 0)
        return {{}, QStringLiteral("The encryption library cannot start.")};
    struct stat st{};
    // stat follows symbolic links, so the type and mode checked below are those of the target.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {{}, QStringLiteral("The template key file %1 does not exist.").arg(path)};
    if (!S_ISREG(st.st_mode))
        return {{}, QStringLiteral("The template key file %1 is not a plain file.").arg(path)};
    // One permission bit for group or others is enough to refuse: 0640 fails, 0600 and 0400 pass.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return {{}, QStringLiteral("The template key file %1 has group or world access; permissions should be "
                                   "u=rw (0600) or less.")
                        .arg(path)};
    return readKey(path);
}

TemplateKeyRead readTemplateKeyCredential(const QString &name)
{
    const QString directory = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (directory.isEmpty())
        return {};
    const QString path = directory + QLatin1Char('/') + name;
    if (!QFile::exists(path))
        return {};
    // systemd makes the credential readable by the service alone.
    return readKey(path);
}

QString writeNewTemplateKeyFile(const QString &path, const TemplateKey &key)
{
    if (!key.isValid())
        return QStringLiteral("No key to write.");
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail if the path exists. The mode applies from creation on, and a
    // umask can only take bits away from it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QStringLiteral("The template key file %1 cannot be made: %2")
            .arg(path, QString::fromLocal8Bit(strerror(errno)));
    // Holds 64 digits, the line break and one spare byte. sodium_bin2hex ends its text with a zero
    // at index 64, which the line break then replaces.
    char hex[TemplateKey::kSize * 2 + 2];
    sodium_bin2hex(hex, sizeof hex - 1, reinterpret_cast<const unsigned char *>(key.bytes().constData()),
                   size_t(key.bytes().size()));
    const size_t length = TemplateKey::kSize * 2;
    hex[length] = '\n';
    const bool written = ::write(fd, hex, length + 1) == ssize_t(length + 1) && ::fsync(fd) == 0;
    sodium_memzero(hex, sizeof hex);
    ::close(fd);
    // A partly written file is removed; left in place, it would make the next attempt fail on
    // O_EXCL.
    if (!written) {
        ::unlink(name.constData());
        return QStringLiteral("The template key file %1 cannot be written.").arg(path);
    }
    return {};
}

QString templateKeyBeside(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".key");
}

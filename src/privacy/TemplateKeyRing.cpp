/*
 * Gathers the keys a program may use and checks them against the key ids that stored rows name.
 * loadTemplateKeys builds one list from the extra keys, the current key and the previous one, and
 * its order matters because TemplateProtection seals with the first valid key. missingTemplateKey
 * reports the first id in use that such a protection lacks.
 */
#include "privacy/TemplateKeyRing.h"

#include "privacy/TemplateKeyFile.h"

#include <QFileInfo>

TemplateKeyRing loadTemplateKeys(const QString &keyFile, const QString &embeddedFile, const QList<TemplateKey> &extraKeys)
{
    TemplateKeyRing ring;
    // Extra keys lead the list, so a valid one among them seals in place of the key found below.
    QList<TemplateKey> keys = extraKeys;
    TemplateKeyRead read;
    if (!keyFile.isEmpty()) {
        read = readTemplateKeyFile(keyFile);
    } else {
        read = readTemplateKeyCredential(QStringLiteral("dtr-template-key"));
        const QString beside = embeddedFile.isEmpty() ? QString() : templateKeyBeside(embeddedFile);
        // The file beside the database is tried when the credential gave neither key nor error; a
        // credential that fails to read is reported instead of being passed over.
        if (read.ok() && !read.key.isValid() && !beside.isEmpty() && QFileInfo::exists(beside))
            read = readTemplateKeyFile(beside);
    }
    if (!read.ok()) {
        ring.error = read.error;
        // Keeps the pointer non-null on failure; this empty protection still passes plain records
        // through but cannot seal.
        ring.protection = std::make_shared<const TemplateProtection>();
        return ring;
    }
    if (read.key.isValid())
        keys << read.key;
    // Added after the current key, so that the current one does the sealing.
    const TemplateKeyRead previous = readTemplateKeyCredential(QStringLiteral("dtr-template-key-previous"));
    if (previous.ok() && previous.key.isValid())
        keys << previous.key;
    ring.protection = std::make_shared<const TemplateProtection>(keys);
    return ring;
}

QString missingTemplateKey(const TemplateProtection &protection, const QList<quint32> &inUse)
{
    for (const quint32 keyId : inUse) {
        if (protection.hasKey(keyId))
            continue;
        // Padded to eight hexadecimal digits: id 0x1A2B is shown as 00001a2b.
        const QString id = QStringLiteral("%1").arg(keyId, 8, 16, QLatin1Char('0'));
        if (!protection.canSeal())
            return QStringLiteral("The registered fingers are encrypted (key %1), and no template key was given: name "
                                  "the key file (TemplateKeyFile) or give the service the credential dtr-template-key.")
                .arg(id);
        return QStringLiteral("The registered fingers are encrypted with key %1, which is not the template key given "
                              "(TemplateKeyFile or the credential dtr-template-key).")
            .arg(id);
    }
    return {};
}

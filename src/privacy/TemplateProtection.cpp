/*
 * Encrypts fingerprint records for storage and opens them again. seal joins header, random nonce
 * and ciphertext with its tag in one byte array, and open takes that array apart by the same fixed
 * sizes, so a change to the layout must be made on both sides. The key id in the header picks the
 * key for opening. Both directions build the associated data with the same helper, since a single
 * differing byte makes authentication fail.
 */
#include "privacy/TemplateProtection.h"

#include <sodium.h>

namespace {

constexpr char kMagic[] = {'D', 'T', 'R', 'S'};
constexpr char kFormat = 1;
// Magic, format and key id make 9 bytes, with the id at offsets 5 to 8, where keyIdOf reads it.
constexpr int kHeaderSize = 4 + 1 + 4;
constexpr int kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

QByteArray header(quint32 keyId)
{
    QByteArray bytes(kMagic, sizeof kMagic);
    bytes += kFormat;
    // Most significant byte first: id 0x01020304 is stored as 01 02 03 04.
    bytes += char(keyId >> 24);
    bytes += char(keyId >> 16);
    bytes += char(keyId >> 8);
    bytes += char(keyId);
    return bytes;
}

// What the seal binds the record to besides the key: its header, the employee and the finger.
QByteArray associatedData(const QByteArray &head, const QString &empNum, int finger)
{
    QByteArray data = head;
    // Trimmed so that blanks around the number do not matter: " 12 " and "12" authenticate alike.
    data += empNum.trimmed().toUtf8();
    // Marks where the variable-length number ends and the finger byte begins.
    data += '\0';
    data += char(finger);
    return data;
}

const unsigned char *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

TemplateProtection::TemplateProtection(QList<TemplateKey> keys)
{
    for (const TemplateKey &key : keys) {
        // A key whose id is already held is skipped, so an id leads to one key and the earliest
        // one keeps its place.
        if (key.isValid() && !hasKey(key.id()))
            m_keys << key;
    }
}

bool TemplateProtection::hasKey(quint32 keyId) const
{
    return key(keyId) != nullptr;
}

// The pointer refers into m_keys, so it lasts only while that list is unchanged.
const TemplateKey *TemplateProtection::key(quint32 keyId) const
{
    for (const TemplateKey &key : m_keys) {
        if (key.id() == keyId)
            return &key;
    }
    return nullptr;
}

bool TemplateProtection::isSealed(const QByteArray &stored)
{
    // kMagic has no terminating zero, so its length has to be given.
    return stored.startsWith(QByteArrayView(kMagic, sizeof kMagic));
}

quint32 TemplateProtection::keyIdOf(const QByteArray &stored)
{
    if (!isSealed(stored) || stored.size() < kHeaderSize)
        return 0;
    const auto *bytes = bytesOf(stored);
    return (quint32(bytes[5]) << 24) | (quint32(bytes[6]) << 16) | (quint32(bytes[7]) << 8) | quint32(bytes[8]);
}

QByteArray TemplateProtection::seal(const QString &empNum, int finger, const QByteArray &record) const
{
    if (m_keys.isEmpty() || sodium_init() < 0)
        return {};
    const TemplateKey &key = m_keys.first();
    QByteArray sealed = header(key.id());
    // Taken while sealed holds nothing but the header, which is what open cuts from the front of
    // the row.
    const QByteArray ad = associatedData(sealed, empNum, finger);
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    sealed += nonce;
    const qsizetype at = sealed.size();
    // The ciphertext is as long as the record and the tag adds 16 bytes: a 100-byte record gives 9
    // + 24 + 100 + 16 = 149.
    sealed.resize(at + record.size() + kTagSize);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(sealed.data() + at), &length,
                                               bytesOf(record), record.size(), bytesOf(ad), ad.size(), nullptr,
                                               bytesOf(nonce), bytesOf(key.bytes()));
    sealed.resize(at + qsizetype(length));
    return sealed;
}

TemplateProtection::Opening TemplateProtection::open(const QString &empNum, int finger, const QByteArray &stored) const
{
    // Starts as Damaged, so the returns below that set no outcome report damage.
    Opening opening;
    if (!isSealed(stored)) {
        opening.outcome = Outcome::Plain;
        opening.record = stored;
        return opening;
    }
    // Even an empty record takes 9 + 24 + 16 = 49 bytes when sealed; anything shorter would make
    // the sizes computed below negative.
    if (stored.size() < kHeaderSize + kNonceSize + kTagSize || stored.at(4) != kFormat || sodium_init() < 0)
        return opening;
    // Set before the key lookup, so the caller can name the key even when the row does not open.
    opening.keyId = keyIdOf(stored);
    const TemplateKey *sealingKey = key(opening.keyId);
    if (!sealingKey) {
        opening.outcome = Outcome::UnknownKey;
        return opening;
    }
    const QByteArray ad = associatedData(stored.left(kHeaderSize), empNum, finger);
    const auto *nonce = bytesOf(stored) + kHeaderSize;
    const auto *cipher = nonce + kNonceSize;
    const qsizetype cipherSize = stored.size() - kHeaderSize - kNonceSize;
    QByteArray record(cipherSize - kTagSize, Qt::Uninitialized);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(record.data()), &length, nullptr,
                                                   cipher, cipherSize, bytesOf(ad), ad.size(), nonce,
                                                   bytesOf(sealingKey->bytes()))
        != 0)
        return opening;
    // Reached only after authentication, so no bytes of a row that failed it are handed out.
    record.resize(qsizetype(length));
    opening.outcome = Outcome::Opened;
    opening.record = record;
    return opening;
}

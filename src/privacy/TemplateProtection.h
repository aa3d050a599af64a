#pragma once

#include "privacy/TemplateKey.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Fingerprint templates sealed at rest. A sealed row is
//   "DTRS" | format 1 | key id (4 bytes, big-endian) | nonce (24 bytes) | ciphertext and tag
// made with XChaCha20-Poly1305 (IETF AEAD): the 192-bit nonce is drawn at random for every row,
// which is safe without a counter shared between programs, and the associated data (the header,
// the employee number and the finger position) is authenticated with the record, so a row copied
// to another employee or finger does not open. Plain ISO 19794-2 records ("FMR\0" ...) of older
// databases are told apart by the prefix and pass through unchanged.
class TemplateProtection
{
public:
    enum class Outcome {
        Plain,       // a plain record, not sealed
        Opened,      // sealed, opened with one of the keys
        UnknownKey,  // sealed under a key this program was not given
        Damaged      // sealed, but it fails authentication (changed, moved, or cut short)
    };
    struct Opening
    {
        Outcome outcome = Outcome::Damaged;
        QByteArray record;   // the plain record (Plain, Opened)
        quint32 keyId = 0;   // the key a sealed row names
        bool usable() const { return outcome == Outcome::Plain || outcome == Outcome::Opened; }
    };

    TemplateProtection() = default;
    // keys: the key that seals first, then keys that may still open rows (during a rotation).
    explicit TemplateProtection(QList<TemplateKey> keys);

    // Whether a key to seal with was given.
    bool canSeal() const { return !m_keys.isEmpty(); }
    quint32 sealingKeyId() const { return m_keys.isEmpty() ? 0 : m_keys.first().id(); }
    bool hasKey(quint32 keyId) const;

    // The record sealed for that employee's finger under the first key; empty without a key.
    QByteArray seal(const QString &empNum, int finger, const QByteArray &record) const;
    Opening open(const QString &empNum, int finger, const QByteArray &stored) const;

    static bool isSealed(const QByteArray &stored);
    // The key id a sealed row names (0 for a plain or short one).
    static quint32 keyIdOf(const QByteArray &stored);

private:
    const TemplateKey *key(quint32 keyId) const;

    QList<TemplateKey> m_keys;
};

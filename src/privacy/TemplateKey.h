#pragma once

#include <QByteArray>
#include <QtGlobal>

// One site key for sealing fingerprint templates: 32 random bytes and its key id, a number
// derived from the key (a keyed hash; it tells keys apart and reveals nothing of the key).
// The bytes are wiped when the key goes.
class TemplateKey
{
public:
    static constexpr int kSize = 32;

    TemplateKey() = default;
    // bytes must be kSize long; otherwise the key is not valid.
    explicit TemplateKey(const QByteArray &bytes);
    ~TemplateKey();
    TemplateKey(const TemplateKey &other);
    TemplateKey &operator=(const TemplateKey &other);

    // A new key from the system's random source.
    static TemplateKey generate();

    bool isValid() const { return m_bytes.size() == kSize; }
    quint32 id() const { return m_id; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    void wipe();

    QByteArray m_bytes;
    quint32 m_id = 0;
};

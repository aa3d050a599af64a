#include "privacy/TemplateKey.h"

#include <sodium.h>

namespace {
// The key id: the first four bytes of BLAKE2b keyed with the key over a fixed context.
quint32 keyIdOf(const QByteArray &key)
{
    static const char context[] = "dtr template key id";
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(context), sizeof context - 1,
                       reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()));
    return (quint32(hash[0]) << 24) | (quint32(hash[1]) << 16) | (quint32(hash[2]) << 8) | quint32(hash[3]);
}
} // namespace

TemplateKey::TemplateKey(const QByteArray &bytes)
{
    if (bytes.size() != kSize || sodium_init() < 0)
        return;
    m_bytes = QByteArray(bytes.constData(), bytes.size());
    m_id = keyIdOf(m_bytes);
}

TemplateKey::~TemplateKey()
{
    wipe();
}

TemplateKey::TemplateKey(const TemplateKey &other) : m_bytes(other.m_bytes.constData(), other.m_bytes.size()), m_id(other.m_id)
{
}

TemplateKey &TemplateKey::operator=(const TemplateKey &other)
{
    if (this != &other) {
        wipe();
        m_bytes = QByteArray(other.m_bytes.constData(), other.m_bytes.size());
        m_id = other.m_id;
    }
    return *this;
}

TemplateKey TemplateKey::generate()
{
    if (sodium_init() < 0)
        return {};
    QByteArray bytes(kSize, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    TemplateKey key(bytes);
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return key;
}

void TemplateKey::wipe()
{
    // Only this object's own copy: QByteArray shares data, so each copy was made deep above.
    if (!m_bytes.isEmpty())
        sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
    m_bytes.clear();
    m_id = 0;
}

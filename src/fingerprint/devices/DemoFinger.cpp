#include "fingerprint/devices/DemoFinger.h"

namespace {
std::uint64_t fnv1a(const QByteArray &bytes)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (char c : bytes) {
        hash ^= std::uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash;
}
} // namespace

namespace DemoFinger {

std::uint64_t seedForEmployee(const QString &empNum, int finger)
{
    // The first finger keeps the plain key, so that its seed does not depend on how many fingers there are.
    const QByteArray key = "dtr-demo-finger:" + empNum.trimmed().toUtf8();
    return fnv1a(finger <= 1 ? key : key + '#' + QByteArray::number(finger));
}

std::uint64_t impostorSeed(std::uint64_t nonce)
{
    return fnv1a("dtr-impostor:" + QByteArray::number(quint64(nonce)));
}

} // namespace DemoFinger

/*
 * Holds minutiae behind a shared pointer to const, so copies share one set and an import replaces
 * the pointer without disturbing them; the matching form is derived from that set on demand.
 */
#include "fingerprint/sdk/Template.h"

#include "fingerprint/sdk/IsoRecord.h"

namespace fpsdk {

Template::Template(MinutiaeSet minutiae, int type)
    : m_minutiae(std::make_shared<const MinutiaeSet>(std::move(minutiae))), m_type(type)
{
}

Status Template::importBytes(const QByteArray &bytes)
{
    return importBytes(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
}

Status Template::importBytes(const std::uint8_t *data, std::size_t size)
{
    // Parsed into a local set, so a failed read returns before any member changes.
    MinutiaeSet set;
    const Status s = IsoRecord::read(data, size, set);
    if (s != Status::Ok)
        return s;
    m_minutiae = std::make_shared<const MinutiaeSet>(std::move(set));
    // The cylinders belong to the old minutiae; dropping them makes the next cylinders() call
    // rebuild.
    m_cylinders.reset();
    return Status::Ok;
}

QByteArray Template::exportBytes() const
{
    if (!m_minutiae)
        return {};
    const std::vector<std::uint8_t> record = IsoRecord::write(*m_minutiae);
    return QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
}

const MinutiaeSet &Template::minutiae() const
{
    static const MinutiaeSet empty;
    return m_minutiae ? *m_minutiae : empty;
}

const CylinderSet &Template::cylinders() const
{
    // A copy taken before this first build has a null pointer and builds its own.
    if (!m_cylinders)
        m_cylinders = std::make_shared<const CylinderSet>(CylinderSet::build(minutiae()));
    return *m_cylinders;
}

} // namespace fpsdk

#pragma once

#include "fingerprint/sdk/CylinderSet.h"
#include "fingerprint/sdk/Minutia.h"
#include "fingerprint/sdk/Status.h"

#include <QByteArray>

#include <memory>

namespace fpsdk {

// A fingerprint template: the minutiae of one finger, serialised as an ISO/IEC 19794-2:2005
// finger minutiae record. Type 1 is a template for enrolment, type 2 one for verification;
// both hold the same content.
class Template
{
public:
    Template() = default;
    Template(MinutiaeSet minutiae, int type);

    // Loads a record (ours or another extractor's). A bad record gives a non-zero status and
    // leaves the template as it was.
    Status importBytes(const QByteArray &bytes);
    Status importBytes(const std::uint8_t *data, std::size_t size);
    // The record; empty for an empty template. Never fails.
    QByteArray exportBytes() const;

    bool isEmpty() const { return m_minutiae == nullptr; }
    int type() const { return m_type; }
    const MinutiaeSet &minutiae() const;
    // Matching form, built on first use and shared between copies.
    const CylinderSet &cylinders() const;

private:
    std::shared_ptr<const MinutiaeSet> m_minutiae;
    mutable std::shared_ptr<const CylinderSet> m_cylinders;
    int m_type = 2;
};

} // namespace fpsdk

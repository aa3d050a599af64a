#pragma once

#include "kiosk/ReaderLink.h"

// No reader at all: the screen says so once and never sees a finger.
class NoReaderLink : public ReaderLink
{
public:
    explicit NoReaderLink(FingerprintHost &host) : m_host(host) {}
    void OpenFP() override {}
    Status SubscribeFP() override;

private:
    FingerprintHost &m_host;
};

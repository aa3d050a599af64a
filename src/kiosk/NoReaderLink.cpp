#include "kiosk/NoReaderLink.h"

#include "kiosk/FingerprintHost.h"

PlatformStatus NoReaderLink::SubscribeFP()
{
    m_host.showAlert(QStringLiteral("Device disconnected. Check connection."));
    return PlatformStatus::success();
}

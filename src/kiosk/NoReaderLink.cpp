/*
 * Alerts the host that the device is disconnected, yet returns success, so the caller sees no
 * failed subscription.
 */
#include "kiosk/NoReaderLink.h"

#include "kiosk/FingerprintHost.h"

Status NoReaderLink::SubscribeFP()
{
    m_host.showAlert(QStringLiteral("Device disconnected. Check connection."));
    return Status::success();
}

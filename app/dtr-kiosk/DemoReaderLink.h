#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "kiosk/reader/FingerprintReaderLink.h"

#include <cstdint>
#include <optional>

// The reader link on the simulated reader, with the demonstration key F8: it
// places a fresh impression of the registered finger of the employee whose
// number is in the box, which is then verified like any other finger.
class DemoReaderLink : public FingerprintReaderLink
{
    Q_OBJECT
public:
    static constexpr int kPlaceFingerKey = Qt::Key_F8;

    DemoReaderLink(FingerprintHost &host, TimeKeepingDatabase &database, fpsdk::DeviceBackend &backend,
                   std::shared_ptr<const TemplateProtection> protection = {});
    ~DemoReaderLink() override;

    Status SubscribeFP() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FingerprintHost &m_demoHost;
    bool m_watching = false;
    // The last finger placed: growing a finger takes a good part of a second, and a finger
    // that was not accepted is usually placed again.
    std::optional<std::uint64_t> m_masterSeed;
    fpsdk::FloatGrid m_master;
};

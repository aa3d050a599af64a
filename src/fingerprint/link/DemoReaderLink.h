#pragma once

#include "FingerprintReaderLink.h"

// The reader link on the simulated reader, with the demonstration key F8: it
// places a fresh impression of the registered finger of the employee whose
// number is in the box, which is then verified like any other finger.
class DemoReaderLink : public FingerprintReaderLink
{
    Q_OBJECT
public:
    static constexpr int kPlaceFingerKey = Qt::Key_F8;

    DemoReaderLink(FingerprintHost &host, TimeKeepingDatabase &database, fpsdk::DeviceBackend &backend);
    ~DemoReaderLink() override;

    PlatformStatus SubscribeFP() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FingerprintHost &m_demoHost;
    bool m_watching = false;
};

#pragma once

#include "ReaderLink.h"

#include <QObject>

// For demonstrations and trials only (the simulated reader): the key F8 stands
// for a finger that matched the employee in the number box, so the whole punch
// can be walked through without a reader. Never used with a real reader.
class DemoFingerLink : public QObject, public ReaderLink
{
public:
    static constexpr int kMatchedFingerKey = Qt::Key_F8;

    explicit DemoFingerLink(FingerprintHost &host) : m_host(host) {}
    ~DemoFingerLink() override;

    void OpenFP() override {}
    // Starts listening for the key on the subscriber window.
    PlatformStatus SubscribeFP() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FingerprintHost &m_host;
    bool m_subscribed = false;
};

#pragma once

#include "fingerprint/sdk/RawSample.h"
#include "fingerprint/sdk/Status.h"

#include <QObject>
#include <memory>

class QWidget;

namespace fpsdk {

// A raw sample as a reader delivers it; null when the reader had none to give.
using RawSamplePtr = std::shared_ptr<const RawSample>;

// One attached fingerprint reader.
class ReaderDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ReaderDevice() override;

    virtual QString serialNumber() const = 0;

    // From now on every finger placed on this reader raises SampleAcquired on the
    // thread of the subscriber window. The priority value belongs to the SDK (the
    // kiosk passes 2). Fails with DeviceFailed when the reader cannot capture.
    virtual Status subscribe(int priority, QWidget *window) = 0;

signals:
    void SampleAcquired(fpsdk::RawSamplePtr pRawSample);
};

// The collection of the readers attached now. It raises DeviceConnected and
// DeviceDisconnected whenever a reader is attached or removed.
class ReaderDevices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ReaderDevices() override;

    virtual int count() const = 0;
    // The reader at a position counted from 1; null when there is none there.
    virtual ReaderDevice *item(int position) = 0;

signals:
    void DeviceConnected(const QString &serNum);
    void DeviceDisconnected(const QString &serNum);
};

} // namespace fpsdk

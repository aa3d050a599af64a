#pragma once

#include "fingerprint/devices/DeviceBackend.h"

#include <QList>

typedef struct _FpContext FpContext;
typedef struct _FpDevice FpDevice;
typedef struct _GCancellable GCancellable;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace fpsdk {

// A libfprint reader. Once subscribed it opens the device and runs a capture
// loop: each image becomes a raw sample (500 dpi where the library reports no
// resolution); a "retry" from the library (finger too short, off centre) is no
// sample; a hard error ends the loop.
class LibfprintReaderDevice : public ReaderDevice
{
    Q_OBJECT
public:
    explicit LibfprintReaderDevice(FpDevice *device, QObject *parent = nullptr);
    ~LibfprintReaderDevice() override;

    QString serialNumber() const override;
    Status subscribe(int priority, QWidget *window) override;
    FpDevice *device() const { return m_device; }

private:
    static void onOpened(GObject *source, GAsyncResult *result, void *data);
    static void onCaptured(GObject *source, GAsyncResult *result, void *data);
    void startCapture();

    FpDevice *m_device;
    GCancellable *m_cancellable;
    bool m_subscribed = false;
};

// The readers that libfprint finds; hot-plug through the context's
// device-added and device-removed signals (the device id is the serial number).
class LibfprintReaderDevices : public ReaderDevices
{
    Q_OBJECT
public:
    LibfprintReaderDevices();
    ~LibfprintReaderDevices() override;

    int count() const override { return int(m_readers.size()); }
    ReaderDevice *item(int position) override;

private:
    static void onDeviceAdded(FpContext *context, FpDevice *device, void *data);
    static void onDeviceRemoved(FpContext *context, FpDevice *device, void *data);
    void add(FpDevice *device, bool announce);

    FpContext *m_context;
    QList<LibfprintReaderDevice *> m_readers;
    bool m_enumerated = false;
};

class LibfprintDeviceBackend : public DeviceBackend
{
public:
    DevicesCreateResult createDevices() override;
};

} // namespace fpsdk

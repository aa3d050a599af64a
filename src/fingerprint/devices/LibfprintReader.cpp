// libfprint's headers come first: GLib uses "signals" as a name, which Qt defines as a macro.
#include <fprint.h>
#include <gio/gio.h>

#include "fingerprint/devices/LibfprintReader.h"
#include "logging/LogCategories.h"

#include <QPointer>

namespace fpsdk {

namespace {

// Used when the image reports no resolution.
constexpr int kDefaultDpi = 500;

// An asynchronous libfprint call may finish after the reader is gone: its
// callback gets a guarded pointer, never the raw one.
struct CallbackGuard
{
    // Becomes null when the reader is destroyed. Each asynchronous call allocates its own guard,
    // and the callback frees it.
    QPointer<LibfprintReaderDevice> reader;
};

} // namespace

// Holds its own reference to the device, released in the destructor, so the device stays valid
// whatever the context does with it.
LibfprintReaderDevice::LibfprintReaderDevice(FpDevice *device, QObject *parent)
    : ReaderDevice(parent), m_device(FP_DEVICE(g_object_ref(device))), m_cancellable(g_cancellable_new())
{
}

LibfprintReaderDevice::~LibfprintReaderDevice()
{
    // Ends an open or capture still under way. Its callback runs all the same, finds the guard
    // empty and touches no reader.
    g_cancellable_cancel(m_cancellable);
    if (fp_device_is_open(m_device))
        fp_device_close(m_device, nullptr, nullptr, nullptr);
    g_object_unref(m_cancellable);
    g_object_unref(m_device);
}

QString LibfprintReaderDevice::serialNumber() const
{
    // The device id stands in for the serial number; onDeviceRemoved() sends the same text, so
    // receivers can compare the two.
    return QString::fromUtf8(fp_device_get_device_id(m_device));
}

// Ok means that the device can capture, not that it is open: opening ends later in onOpened(),
// where a failure is only logged.
Status LibfprintReaderDevice::subscribe(int priority, QWidget *window)
{
    Q_UNUSED(priority);
    Q_UNUSED(window);
    // A repeated call must not start a second capture loop on the same device.
    if (m_subscribed)
        return Status::Ok;
    if (!fp_device_has_feature(m_device, FP_DEVICE_FEATURE_CAPTURE))
        return Status::DeviceFailed;
    m_subscribed = true;
    if (fp_device_is_open(m_device))
        startCapture();
    else
        fp_device_open(m_device, m_cancellable, &LibfprintReaderDevice::onOpened, new CallbackGuard{this});
    return Status::Ok;
}

void LibfprintReaderDevice::onOpened(GObject *source, GAsyncResult *result, void *data)
{
    // Owning the guard here frees it on every path, also when the reader is gone.
    std::unique_ptr<CallbackGuard> guard(static_cast<CallbackGuard *>(data));
    GError *error = nullptr;
    const gboolean opened = fp_device_open_finish(FP_DEVICE(source), result, &error);
    if (error) {
        qCWarning(lcReader) << "The fingerprint reader could not be opened:" << error->message;
        g_error_free(error);
    }
    if (opened && guard->reader)
        guard->reader->startCapture();
}

void LibfprintReaderDevice::startCapture()
{
    // TRUE waits for a finger. One call delivers one picture at most, so onCaptured() has to start
    // the next.
    fp_device_capture(m_device, TRUE, m_cancellable, &LibfprintReaderDevice::onCaptured, new CallbackGuard{this});
}

void LibfprintReaderDevice::onCaptured(GObject *source, GAsyncResult *result, void *data)
{
    std::unique_ptr<CallbackGuard> guard(static_cast<CallbackGuard *>(data));
    GError *error = nullptr;
    // Works on the source object, since the reader and its m_device may no longer exist.
    FpImage *image = fp_device_capture_finish(FP_DEVICE(source), result, &error);
    LibfprintReaderDevice *reader = guard->reader.data();
    bool keepCapturing = reader != nullptr;
    if (image) {
        gsize size = 0;
        const guchar *pixels = fp_image_get_data(image, &size);
        const int width = int(fp_image_get_width(image));
        const int height = int(fp_image_get_height(image));
        const double ppmm = fp_image_get_ppmm(image);
        // From pixels per millimetre to dots per inch, rounded: 19.685 * 25.4 is 499.999, which
        // plain truncation would turn into 499.
        const int dpi = ppmm > 0 ? int(ppmm * 25.4 + 0.5) : kDefaultDpi;
        auto sample = std::make_shared<RawSample>();
        // One byte per pixel is expected; a shorter buffer would be read past its end.
        const bool complete = pixels && size >= gsize(width) * gsize(height);
        const Status status = complete ? RawSample::fromGreyBytes(pixels, width, height, dpi, *sample)
                                       : Status::EmptySample;
        // Released only after fromGreyBytes(), because the pixels belong to the image.
        g_object_unref(image);
        // A null sample tells the receiver that a capture ended without a usable picture;
        // LiveEnrolment answers it with ImpressionCheck::missing().
        if (reader)
            emit reader->SampleAcquired(isOk(status) ? RawSamplePtr(sample) : RawSamplePtr());
    } else if (error) {
        // A retry (finger too short, off centre) is no sample; cancellation or a
        // hard error ends the loop.
        if (error->domain != FP_DEVICE_RETRY) {
            keepCapturing = false;
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                qCWarning(lcReader) << "The fingerprint reader failed:" << error->message;
        }
        g_error_free(error);
    }
    // The signal's receiver may have released the reader.
    reader = guard->reader.data();
    if (keepCapturing && reader)
        reader->startCapture();
}

LibfprintReaderDevices::LibfprintReaderDevices() : m_context(fp_context_new())
{
    // Connected before the enumeration, so no reader is missed. One reported during it arrives
    // through onDeviceAdded() while m_enumerated is still false and is added quietly; the loop
    // below may meet it again, and add() skips it.
    g_signal_connect(m_context, "device-added", G_CALLBACK(&LibfprintReaderDevices::onDeviceAdded), this);
    g_signal_connect(m_context, "device-removed", G_CALLBACK(&LibfprintReaderDevices::onDeviceRemoved), this);
    fp_context_enumerate(m_context);
    // Readers found by the enumeration are there from the start, not "connected".
    GPtrArray *devices = fp_context_get_devices(m_context);
    for (guint i = 0; devices && i < devices->len; ++i)
        add(FP_DEVICE(g_ptr_array_index(devices, i)), false);
    // From here on, an added reader is announced with DeviceConnected.
    m_enumerated = true;
}

LibfprintReaderDevices::~LibfprintReaderDevices()
{
    // Comes first, so that no handler can run on a half-destroyed collection if the context
    // outlives it.
    g_signal_handlers_disconnect_by_data(m_context, this);
    qDeleteAll(m_readers);
    m_readers.clear();
    g_object_unref(m_context);
}

ReaderDevice *LibfprintReaderDevices::item(int position)
{
    // Positions run from 1 to the number of readers; 0 or anything beyond gives null.
    if (position < 1 || position > m_readers.size())
        return nullptr;
    return m_readers.at(position - 1);
}

void LibfprintReaderDevices::add(FpDevice *device, bool announce)
{
    for (LibfprintReaderDevice *reader : std::as_const(m_readers)) {
        if (reader->device() == device)
            return;
    }
    // Created without a parent: m_readers owns it, and the destructor deletes it.
    auto *reader = new LibfprintReaderDevice(device);
    m_readers.append(reader);
    if (announce)
        emit DeviceConnected(reader->serialNumber());
}

void LibfprintReaderDevices::onDeviceAdded(FpContext *, FpDevice *device, void *data)
{
    auto *self = static_cast<LibfprintReaderDevices *>(data);
    self->add(device, self->m_enumerated);
}

// The entry stays in m_readers too, so item() still returns it and the other positions do not
// shift.
void LibfprintReaderDevices::onDeviceRemoved(FpContext *, FpDevice *device, void *data)
{
    auto *self = static_cast<LibfprintReaderDevices *>(data);
    const QString serial = QString::fromUtf8(fp_device_get_device_id(device));
    // The reader object stays alive: the kiosk may hold it as its current reader.
    emit self->DeviceDisconnected(serial);
}

DevicesCreateResult LibfprintDeviceBackend::createDevices()
{
    DevicesCreateResult result;
    // No error is set here: without an attached reader the collection is simply empty, and one
    // plugged in later is announced.
    result.devices = std::make_unique<LibfprintReaderDevices>();
    return result;
}

} // namespace fpsdk

#pragma once

#include "fingerprint/devices/DeviceBackend.h"

#include <QHash>

class QLocalSocket;
class QSocketNotifier;

namespace fpsdk {

// The simulated reader: one reader "SIM-0001" whose finger placements, and
// whose attaching and removal, come from dtr-reader through a Unix socket that
// only this user may use. One request per connection:
//   "PLACE <width> <height> <dpi>\n" followed by width*height grey bytes,
//   "CONNECT\n" or "DISCONNECT\n";
// answered with "OK\n" or "ERROR <text>\n".
class SimulatedReaderDevice : public ReaderDevice
{
    Q_OBJECT
public:
    using ReaderDevice::ReaderDevice;
    QString serialNumber() const override { return QStringLiteral("SIM-0001"); }
    Status subscribe(int priority, QWidget *window) override;
    bool isSubscribed() const { return m_subscribed; }

private:
    bool m_subscribed = false;
};

class SimulatedReaderDevices : public ReaderDevices
{
    Q_OBJECT
public:
    // Listens on socketPath, which must lie in a folder of this user's alone (the
    // runtime folder): refused, saying why, for an empty path, a shared folder, or a
    // path where another kiosk listens. A stale socket of an ended kiosk is replaced.
    static std::unique_ptr<SimulatedReaderDevices> listen(const QString &socketPath, QString *error);
    ~SimulatedReaderDevices() override;

    int count() const override { return m_attached ? 1 : 0; }
    ReaderDevice *item(int position) override;

    // Puts a finger on the reader from within the kiosk (its demonstration key):
    // delivered as a placement through the socket would be. False when no reader is attached.
    bool place(RawSamplePtr sample);

private:
    SimulatedReaderDevices();
    void onNewConnection(QLocalSocket *socket);
    void acceptAll();
    void onReadyRead(QLocalSocket *socket);
    void answer(QLocalSocket *socket, const QByteArray &reply);

    struct Pending
    {
        int width = 0;
        int height = 0;
        int dpi = 500;
        QByteArray pixels;
        bool headerRead = false;
        QByteArray line;
    };

    // Our own listener rather than QLocalServer, which closes itself for good when accept()
    // fails for want of file descriptors; this one pauses and resumes.
    int m_listener = -1;
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;
    SimulatedReaderDevice m_device;
    bool m_attached = true;
    QHash<QLocalSocket *, Pending> m_pending;
};

class SimulatedDeviceBackend : public DeviceBackend
{
public:
    explicit SimulatedDeviceBackend(QString socketPath) : m_socketPath(std::move(socketPath)) {}
    DevicesCreateResult createDevices() override;

private:
    QString m_socketPath;
};

} // namespace fpsdk

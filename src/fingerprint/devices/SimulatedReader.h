#pragma once

#include "DeviceBackend.h"

#include <QHash>
#include <QLocalServer>

class QLocalSocket;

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
    // Listens on socketPath; a stale socket file left by an ended kiosk is replaced.
    static std::unique_ptr<SimulatedReaderDevices> listen(const QString &socketPath, QString *error);

    int count() const override { return m_attached ? 1 : 0; }
    ReaderDevice *item(int position) override;

    // Puts a finger on the reader from within the kiosk (its demonstration key):
    // delivered as a placement through the socket would be. False when no reader is attached.
    bool place(RawSamplePtr sample);

private:
    SimulatedReaderDevices();
    void onNewConnection();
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

    QLocalServer m_server;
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

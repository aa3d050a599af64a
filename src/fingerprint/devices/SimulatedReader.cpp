#include "SimulatedReader.h"

#include <QLocalSocket>
#include <QTimer>

namespace fpsdk {

namespace {
constexpr int kLineLimit = 128;
constexpr int kStallMilliseconds = 5000;
} // namespace

Status SimulatedReaderDevice::subscribe(int priority, QWidget *window)
{
    Q_UNUSED(priority);
    Q_UNUSED(window);
    m_subscribed = true;
    return Status::Ok;
}

SimulatedReaderDevices::SimulatedReaderDevices()
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SimulatedReaderDevices::onNewConnection);
}

std::unique_ptr<SimulatedReaderDevices> SimulatedReaderDevices::listen(const QString &socketPath, QString *error)
{
    std::unique_ptr<SimulatedReaderDevices> devices(new SimulatedReaderDevices());
    QLocalServer::removeServer(socketPath);
    if (!devices->m_server.listen(socketPath)) {
        *error = QStringLiteral("The simulated reader cannot listen on %1: %2")
                     .arg(socketPath, devices->m_server.errorString());
        return nullptr;
    }
    return devices;
}

ReaderDevice *SimulatedReaderDevices::item(int position)
{
    return m_attached && position == 1 ? &m_device : nullptr;
}

void SimulatedReaderDevices::onNewConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        m_pending.insert(socket, Pending());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        // A client that stops half-way is dropped rather than holding memory.
        QTimer::singleShot(kStallMilliseconds, socket, [this, socket] {
            if (m_pending.contains(socket))
                answer(socket, "ERROR request not completed in time\n");
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SimulatedReaderDevices::answer(QLocalSocket *socket, const QByteArray &reply)
{
    m_pending.remove(socket);
    socket->write(reply);
    socket->flush();
    socket->disconnectFromServer();
}

void SimulatedReaderDevices::onReadyRead(QLocalSocket *socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    Pending &p = *it;
    if (!p.headerRead) {
        while (socket->bytesAvailable() > 0 && !p.line.endsWith('\n')) {
            char c;
            socket->getChar(&c);
            p.line.append(c);
            if (p.line.size() > kLineLimit)
                return answer(socket, "ERROR request line too long\n");
        }
        if (!p.line.endsWith('\n'))
            return;
        const QList<QByteArray> words = p.line.trimmed().split(' ');
        const QByteArray command = words.value(0);
        if (command == "CONNECT" || command == "DISCONNECT") {
            const bool attach = command == "CONNECT";
            answer(socket, "OK\n");
            if (m_attached != attach) {
                m_attached = attach;
                if (attach)
                    emit DeviceConnected(m_device.serialNumber());
                else
                    emit DeviceDisconnected(m_device.serialNumber());
            }
            return;
        }
        if (command != "PLACE" || words.size() != 4)
            return answer(socket, "ERROR unknown request\n");
        bool okW = false, okH = false, okD = false;
        p.width = words.at(1).toInt(&okW);
        p.height = words.at(2).toInt(&okH);
        p.dpi = words.at(3).toInt(&okD);
        if (!okW || !okH || !okD || p.width <= 0 || p.height <= 0 || p.width > RawSample::kMaxSide
            || p.height > RawSample::kMaxSide || p.dpi <= 0 || p.dpi > 5000)
            return answer(socket, "ERROR bad image size\n");
        if (!m_attached)
            return answer(socket, "ERROR no reader attached\n");
        p.headerRead = true;
        p.pixels.reserve(qsizetype(p.width) * p.height);
    }
    const qsizetype wanted = qsizetype(p.width) * p.height - p.pixels.size();
    p.pixels.append(socket->read(wanted));
    if (p.pixels.size() < qsizetype(p.width) * p.height)
        return;

    auto sample = std::make_shared<RawSample>();
    const Status status = RawSample::fromGreyBytes(reinterpret_cast<const unsigned char *>(p.pixels.constData()),
                                                   p.width, p.height, p.dpi, *sample);
    const bool deliver = m_device.isSubscribed();
    answer(socket, isOk(status) ? QByteArray("OK\n") : QByteArray("ERROR ") + statusText(status) + "\n");
    if (deliver)
        emit m_device.SampleAcquired(isOk(status) ? RawSamplePtr(sample) : RawSamplePtr());
}

bool SimulatedReaderDevices::place(RawSamplePtr sample)
{
    if (!m_attached)
        return false;
    if (m_device.isSubscribed())
        emit m_device.SampleAcquired(std::move(sample));
    return true;
}

DevicesCreateResult SimulatedDeviceBackend::createDevices()
{
    DevicesCreateResult result;
    result.devices = SimulatedReaderDevices::listen(m_socketPath, &result.error);
    return result;
}

} // namespace fpsdk

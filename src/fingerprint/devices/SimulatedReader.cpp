/*
 * Serves a simulated fingerprint reader over a Unix socket, driven by the Qt event loop. listen
 * checks the folder and binds the socket, whose notifier calls acceptAll for waiting clients. A
 * connection gets an entry in m_pending, which onReadyRead fills as bytes arrive until the request
 * is complete or refused. answer removes that entry, so its presence means that a reply is still
 * owed. Requests change the attached state or emit a sample from the one device, as place does
 * without a socket.
 */
#include "fingerprint/devices/SimulatedReader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fpsdk {

namespace {
constexpr int kLineLimit = 128;
constexpr int kStallMilliseconds = 5000;
constexpr int kAcceptPauseMilliseconds = 100;

// Binds a listening Unix socket at path; errno set on failure.
int bindListener(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave one byte for the closing zero: where sun_path has 108 bytes, 107 is the
    // longest accepted.
    if (path.size() >= qsizetype(sizeof(address.sun_path))) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // bind creates the file, but clients are refused until listen, so the mode is narrowed before
    // anyone can connect.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::chmod(path.constData(), 0600) != 0 || ::listen(fd, 16) != 0) {
        // close may change errno, by which the caller tells a taken path from other failures.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// True when a process accepts connections at path.
bool someoneListens(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool listening = probe.waitForConnected(1000);
    probe.abort();
    return listening;
}
} // namespace

Status SimulatedReaderDevice::subscribe(int priority, QWidget *window)
{
    Q_UNUSED(priority);
    Q_UNUSED(window);
    // Until this is set, a placement is still answered but no sample is emitted.
    m_subscribed = true;
    return Status::Ok;
}

SimulatedReaderDevices::SimulatedReaderDevices() = default;

SimulatedReaderDevices::~SimulatedReaderDevices()
{
    if (m_listener >= 0) {
        ::close(m_listener);
        QFile::remove(m_path);
    }
}

std::unique_ptr<SimulatedReaderDevices> SimulatedReaderDevices::listen(const QString &socketPath, QString *error)
{
    if (socketPath.isEmpty()) {
        *error = QStringLiteral("The simulated reader needs a folder of this user's own for its socket, and "
                                "XDG_RUNTIME_DIR is not set: set ReaderSocket (--reader-socket) to a path in such a folder.");
        return nullptr;
    }
    // In a folder others can write to, another user could take the name first and receive the fingers.
    const QString folder = QFileInfo(socketPath).absolutePath();
    struct stat st{};
    // Any permission bit for group or others refuses the folder: 0700 & 077 is 0, but 0750 & 077
    // is 050.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077)) {
        *error = QStringLiteral("The simulated reader's socket %1 is in the folder %2, which is not this user's alone "
                                "(it must belong to this user with mode 0700, like XDG_RUNTIME_DIR).")
                     .arg(socketPath, folder);
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(socketPath);
    int fd = bindListener(path);
    // bind reports this as soon as any file has the name, live or not, so the probe decides
    // between refusing and replacing.
    if (fd < 0 && errno == EADDRINUSE) {
        if (someoneListens(socketPath)) {
            *error = QStringLiteral("Another kiosk already uses the simulated reader at %1.").arg(socketPath);
            return nullptr;
        }
        // Left behind by a kiosk that ended: ours to replace, if it is a socket of ours.
        if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) {
            ::unlink(path.constData());
            fd = bindListener(path);
        } else {
            // The probe and lstat may have changed errno; this makes the message below say that
            // the path is taken.
            errno = EEXIST;
        }
    }
    if (fd < 0) {
        *error = QStringLiteral("The simulated reader cannot listen on %1: %2")
                     .arg(socketPath, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    std::unique_ptr<SimulatedReaderDevices> devices(new SimulatedReaderDevices());
    devices->m_listener = fd;
    devices->m_path = socketPath;
    devices->m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, devices.get());
    connect(devices->m_notifier, &QSocketNotifier::activated, devices.get(), &SimulatedReaderDevices::acceptAll);
    return devices;
}

void SimulatedReaderDevices::acceptAll()
{
    for (;;) {
        // The listener does not block, so an empty queue ends in the return below instead of
        // stalling the event loop.
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the waiting client stays queued; try again shortly.
                m_notifier->setEnabled(false);
                // With the notifier left on, the queued client would wake it again at once, over
                // and over. The timer is bound to this object and is dropped with it.
                QTimer::singleShot(kAcceptPauseMilliseconds, this, [this] {
                    m_notifier->setEnabled(true);
                    acceptAll();
                });
            }
            return;
        }
        auto *socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        onNewConnection(socket);
    }
}

ReaderDevice *SimulatedReaderDevices::item(int position)
{
    // Detaching only hides the device: after a reconnect it is the same object and keeps its
    // subscription.
    return m_attached && position == 1 ? &m_device : nullptr;
}

void SimulatedReaderDevices::onNewConnection(QLocalSocket *socket)
{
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
    // Bytes buffered before readyRead was connected would raise no further signal by themselves.
    if (socket->bytesAvailable() > 0)
        onReadyRead(socket);
}

void SimulatedReaderDevices::answer(QLocalSocket *socket, const QByteArray &reply)
{
    // Removing the entry first makes a later readyRead or the stall timer do nothing.
    // disconnectFromServer still sends what is left to write, and the disconnected signal then
    // deletes the socket.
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
    // answer destroys this entry, so p must not be used after a call to it.
    Pending &p = *it;
    if (!p.headerRead) {
        // Taken one byte at a time, so that pixels following the newline stay in the socket for
        // the read below.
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
            // A repeated CONNECT gets its OK but raises no signal. The state changes before the
            // signal, so a slot that calls count or item sees the new one.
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
    // For 300 by 400 pixels with 50000 bytes already held, this asks for 70000 more; bytes beyond
    // the image are not read.
    const qsizetype wanted = qsizetype(p.width) * p.height - p.pixels.size();
    p.pixels.append(socket->read(wanted));
    if (p.pixels.size() < qsizetype(p.width) * p.height)
        return;

    auto sample = std::make_shared<RawSample>();
    const Status status = RawSample::fromGreyBytes(reinterpret_cast<const unsigned char *>(p.pixels.constData()),
                                                   p.width, p.height, p.dpi, *sample);
    // The reply goes out before the sample, so the client need not wait for slots that run
    // directly. Bytes that make no sample still emit, with a null pointer.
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
    // True even without a subscriber, when the sample is dropped.
    return true;
}

DevicesCreateResult SimulatedDeviceBackend::createDevices()
{
    DevicesCreateResult result;
    result.devices = SimulatedReaderDevices::listen(m_socketPath, &result.error);
    return result;
}

} // namespace fpsdk

// The reader backends on real components: the simulated reader's socket, and
// libfprint with its virtual-image driver fed through a Unix socket.
#include "fingerprint/devices/LibfprintReader.h"
#include "fingerprint/devices/SimulatedReader.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Lets a QVariant hold the sample pointer. QSignalSpy records signal arguments as QVariants, and
// the tests get the pointer back with value<fpsdk::RawSamplePtr>().
Q_DECLARE_METATYPE(fpsdk::RawSamplePtr)

namespace {

// Sends one request to the simulated reader and returns its answer line.
QByteArray request(const QString &socketPath, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // Connecting only needs the kernel to queue the connection, so this can succeed before the
    // reader has accepted it.
    if (!socket.waitForConnected(2000))
        return "no connection";
    socket.write(bytes);
    QByteArray reply;
    // A reply that never comes is returned as far as it got, and the caller's check fails on it.
    (void)QTest::qWaitFor([&] {
        // qWaitFor keeps the event loop running between checks, so Qt objects of this thread get
        // their turn while the test waits. The reply may arrive in pieces and is therefore
        // collected.
        reply += socket.readAll();
        // A closed connection ends the wait as well, so a reader that hangs up without a full line
        // does not cost the whole five seconds.
        return reply.endsWith('\n') || socket.state() == QLocalSocket::UnconnectedState;
    }, 5000);
    return reply.trimmed();
}

// Builds a header line followed directly by width * height bytes of one grey value. For 200 x 300
// that is "PLACE 200 300 500", a line end and 60000 bytes. The count is computed as qsizetype, so
// the product is not limited to int.
QByteArray placeRequest(int width, int height, char fill = char(128))
{
    return "PLACE " + QByteArray::number(width) + ' ' + QByteArray::number(height) + " 500\n"
           + QByteArray(qsizetype(width) * height, fill);
}

class SimulatedReaderTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use devices
    // without checking it for null.
    void SetUp() override
    {
        qRegisterMetaType<fpsdk::RawSamplePtr>();
        QString error;
        devices = fpsdk::SimulatedReaderDevices::listen(path, &error);
        ASSERT_TRUE(devices) << error.toStdString();
    }
    QTemporaryDir dir;
    // Initialised from dir, so dir has to be declared first. Members are destroyed in reverse
    // order, which ends the listener before its folder is deleted.
    QString path = dir.filePath(QStringLiteral("reader.sock"));
    std::unique_ptr<fpsdk::SimulatedReaderDevices> devices;
};

TEST_F(SimulatedReaderTest, PlacedImagesReachTheSubscriberOnly)
{
    ASSERT_EQ(devices->count(), 1);
    fpsdk::ReaderDevice *reader = devices->item(1);
    ASSERT_NE(reader, nullptr);
    // Items are counted from 1. With one reader present, index 2 is past the end and gives null
    // instead of failing.
    EXPECT_EQ(devices->item(2), nullptr);
    QSignalSpy samples(reader, &fpsdk::ReaderDevice::SampleAcquired);

    // A placement is answered with OK even while nobody is subscribed, so the reply alone does not
    // show that a sample was delivered. The short wait gives a late signal the chance to show up.
    EXPECT_EQ(request(path, placeRequest(200, 300)), QByteArray("OK"));
    QTest::qWait(20);
    EXPECT_EQ(samples.count(), 0) << "no sample before subscribing";

    ASSERT_EQ(reader->subscribe(2, nullptr), fpsdk::Status::Ok);
    EXPECT_EQ(request(path, placeRequest(200, 300)), QByteArray("OK"));
    // The answer on the socket and the signal are separate events, so the signal is waited for
    // rather than expected at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples.count() == 1; }, 2000));
    // The first at(0) picks the first emission, the second its first argument.
    const auto sample = samples.at(0).at(0).value<fpsdk::RawSamplePtr>();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->image().width, 200);
    EXPECT_EQ(sample->image().height, 300);
}

TEST_F(SimulatedReaderTest, AttachAndRemoveRaiseTheDeviceEvents)
{
    QSignalSpy connected(devices.get(), &fpsdk::ReaderDevices::DeviceConnected);
    QSignalSpy disconnected(devices.get(), &fpsdk::ReaderDevices::DeviceDisconnected);
    EXPECT_EQ(request(path, "DISCONNECT\n"), QByteArray("OK"));
    // There is no wait between the answer and this check: the signal has to be out by the time the
    // client has read OK. The same holds for the connect further down.
    ASSERT_EQ(disconnected.count(), 1);
    EXPECT_EQ(disconnected.at(0).at(0).toString(), QStringLiteral("SIM-0001"));
    EXPECT_EQ(devices->count(), 0);
    // The request itself is well formed, so the error comes from the reader being detached. After
    // CONNECT the count is back to 1.
    EXPECT_TRUE(request(path, placeRequest(100, 100)).startsWith("ERROR"));
    EXPECT_EQ(request(path, "CONNECT\n"), QByteArray("OK"));
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(devices->count(), 1);
}

TEST_F(SimulatedReaderTest, BadRequestsAreAnsweredAndCostNoMemory)
{
    // Just the header is sent, without pixels, so a reader that first waited for the 25,000,000
    // bytes of a 5000 x 5000 image would not answer in time. The last case has no line end at all:
    // the reader has to give up on length, or request() returns an empty reply and the check
    // fails.
    const QByteArray cases[] = {
        "PLACE 5000 5000 500\n",       // larger than any reader
        "PLACE -1 10 500\n",
        "PLACE 10 10\n",
        "FORMAT DISK\n",
        QByteArray(300, 'A'),          // no line end within the limit
    };
    for (const QByteArray &c : cases)
        EXPECT_TRUE(request(path, c).startsWith("ERROR")) << c.left(40).constData();
    // Only this user may talk to the reader.
    struct stat st{};
    // The mask keeps the permission bits of group and others. Mode 0600 leaves 0 and passes, 0660
    // leaves 0060 and fails.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u);
}

TEST(SimulatedReaderListen, RefusedWithoutAPrivateFolderAndForASecondKiosk)
{
    QString error;
    EXPECT_FALSE(fpsdk::SimulatedReaderDevices::listen(QString(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("XDG_RUNTIME_DIR"))) << error.toStdString();

    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    // The mode is set by a separate chmod because the umask would take bits away from the mode
    // given to mkdir.
    QDir(dir.path()).mkdir(QStringLiteral("shared"));
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    // Emptied so that the next check cannot pass on the message of the call before.
    error.clear();
    EXPECT_FALSE(fpsdk::SimulatedReaderDevices::listen(shared + QStringLiteral("/reader.sock"), &error));
    EXPECT_TRUE(error.contains(shared)) << error.toStdString();

    // A socket left by a kiosk that ended is replaced; one in use is not taken over.
    const QString path = dir.filePath(QStringLiteral("reader.sock"));
    {
        // bind creates the socket file, and closing the descriptor does not remove it. What stays
        // behind is a path that exists with nobody listening on it.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, QFile::encodeName(path).constData());
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(stale);
    }
    auto first = fpsdk::SimulatedReaderDevices::listen(path, &error);
    ASSERT_TRUE(first) << error.toStdString();
    error.clear();
    // first is still alive here, so the path is in use. The request afterwards also shows that the
    // refused attempt did not remove or replace the socket file.
    EXPECT_FALSE(fpsdk::SimulatedReaderDevices::listen(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String("Another kiosk"))) << error.toStdString();
    EXPECT_EQ(request(path, "CONNECT\n"), QByteArray("OK")) << "the first kiosk keeps its reader";
}

TEST(SimulatedReaderListen, SurvivesRunningOutOfFileDescriptors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reader.sock"));
    QString error;
    auto devices = fpsdk::SimulatedReaderDevices::listen(path, &error);
    ASSERT_TRUE(devices) << error.toStdString();

    // Every descriptor taken but one, which the client's socket gets: the kiosk cannot accept it.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Keeps the filling loop short where the normal limit is high. Only the soft limit is lowered,
    // so the saved value can be set again without privileges.
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> spare;
    // Opens descriptors until the limit makes open fail, and keeps them all for closing later.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        spare.push_back(fd);
    ::close(spare.back());
    // The closed number must leave the list: the client's socket is about to reuse it, and the
    // clean-up loop would otherwise close that socket.
    spare.pop_back();
    QLocalSocket client;
    client.connectToServer(path);
    // Stored instead of asserted, because a failed ASSERT returns at once and would leave the
    // lowered limit and the full descriptor table to the tests that follow.
    const bool connected = client.waitForConnected(2000);
    QTest::qWait(300); // the listener meets EMFILE here
    for (int fd : spare)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(connected);

    // Sent over the connection that was made during the shortage, without connecting anew. The
    // listener has to come back to a waiting client once descriptors are free.
    client.write("CONNECT\n");
    QByteArray reply;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        reply += client.readAll();
        return reply.endsWith('\n');
    }, 3000));
    EXPECT_EQ(reply.trimmed(), QByteArray("OK"));
    EXPECT_EQ(request(path, "CONNECT\n"), QByteArray("OK")) << "the listener accepts again";
}

// dtr-reader hands a finger only to a socket, and a listener, of its own user.
TEST(DtrReader, ASocketOfAnotherUserIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a socket of another user";
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString path = dir.filePath(QStringLiteral("dtr-reader.sock"));
    const int squatter = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(path).constData());
    // The socket is bound and listening, so a connection attempt would succeed. The listening
    // process still runs as the current user and just the file changes owner, so the file's owner
    // alone must be enough for a refusal.
    ASSERT_EQ(::bind(squatter, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(squatter, 4), 0);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

    QProcess reader;
    reader.start(QStringLiteral(DTR_READER_PROGRAM), {QStringLiteral("--socket"), path, QStringLiteral("connect")});
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_NE(reader.exitCode(), 0);
    EXPECT_TRUE(reader.readAllStandardError().contains("nothing was sent"));
    // Nobody connected to the squatter.
    ::fcntl(squatter, F_SETFL, O_NONBLOCK);
    // The descriptor is non-blocking by now, so an empty queue gives -1 at once instead of hanging
    // the test. A client that had connected and left again would still be found in the queue.
    const int accepted = ::accept(squatter, nullptr, nullptr);
    EXPECT_LT(accepted, 0);
    if (accepted >= 0)
        ::close(accepted);
    ::close(squatter);

    // Without a runtime folder and without --socket it refuses too, rather than use a shared one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Changes a copy that is handed to the child process. The test's own environment stays as it
    // is.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    reader.setProcessEnvironment(environment);
    reader.start(QStringLiteral(DTR_READER_PROGRAM), {QStringLiteral("connect")});
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_NE(reader.exitCode(), 0);
    EXPECT_TRUE(reader.readAllStandardError().contains("XDG_RUNTIME_DIR"));
}

// Writes one image to the virtual-image driver's socket: width, height (native int32), grey bytes.
bool feedVirtualImage(const QString &socketPath, const fpsdk::GreyImage &image)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // The address was zeroed and one byte is left free, so the path stays NUL-terminated. A path
    // that is too long is cut, and the connect then normally fails.
    std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    const std::int32_t size[2] = {image.width, image.height};
    // A short write counts as a failure, and the pixels are not sent after a failed header. An
    // image of 100 x 80 makes 8 bytes of header and 8000 of grey values.
    bool ok = ::write(fd, size, sizeof size) == ssize_t(sizeof size);
    ok = ok && ::write(fd, image.data.data(), image.data.size()) == ssize_t(image.data.size());
    ::close(fd);
    return ok;
}

// Tries the folder from the environment first, then the fixed one, and takes a folder when one
// known picture is in it. An unset variable gives an empty string and is skipped, since the lookup
// would otherwise start at the file system root. An empty result makes the caller skip its test.
QString fingerprintsDir()
{
    for (const QString &dir : {qEnvironmentVariable("DTR_FINGERPRINTS_DIR"), QStringLiteral("/work/shared/fingerprints")}) {
        if (!dir.isEmpty() && QFileInfo(dir + QStringLiteral("/fvc2002-db1b/101_1.png")).exists())
            return dir;
    }
    return {};
}

TEST(LibfprintReader, VirtualImageDriverDeliversCapturedImages)
{
    const QString prints = fingerprintsDir();
    if (prints.isEmpty())
        GTEST_SKIP() << "the real fingerprint sets are not beside the repository";
    qRegisterMetaType<fpsdk::RawSamplePtr>();
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("virtual-image.sock"));
    // Both variables have to be set before the device list is built, because libfprint reads them
    // while it looks for devices. The whitelist keeps real readers on the machine out, which is
    // why the count can be exactly 1.
    qputenv("FP_VIRTUAL_IMAGE", QFile::encodeName(socketPath));
    qputenv("FP_DRIVERS_WHITELIST", "virtual_image");

    fpsdk::LibfprintReaderDevices devices;
    ASSERT_EQ(devices.count(), 1);
    fpsdk::ReaderDevice *reader = devices.item(1);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->serialNumber().isEmpty());
    QSignalSpy samples(reader, &fpsdk::ReaderDevice::SampleAcquired);
    ASSERT_EQ(reader->subscribe(2, nullptr), fpsdk::Status::Ok);
    // The driver listens once the device is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socketPath); }, 5000));

    fpsdk::RawSample finger;
    ASSERT_EQ(fpsdk::RawSample::fromFile(prints + QStringLiteral("/fvc2002-db1b/101_1.png"), 500, finger),
              fpsdk::Status::Ok);
    ASSERT_TRUE(feedVirtualImage(socketPath, finger.image()));
    // One image is sent, and the first sample is the one examined. Its size and resolution are
    // compared, not its pixels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples.count() >= 1; }, 10000));
    const auto sample = samples.at(0).at(0).value<fpsdk::RawSamplePtr>();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->image().width, finger.image().width);
    EXPECT_EQ(sample->image().height, finger.image().height);
    EXPECT_EQ(sample->dpi(), 500);
}

} // namespace

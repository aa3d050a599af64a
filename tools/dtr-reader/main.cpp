// dtr-reader: puts a finger on the kiosk's simulated reader, or attaches and
// removes that reader.
//
//   dtr-reader [--socket PATH] place EMPNUM [--finger 1|2]
//                                                a fresh impression of that employee's registered finger
//   dtr-reader [--socket PATH] place --impostor  a finger of nobody
//   dtr-reader [--socket PATH] place --image FILE
//   dtr-reader [--socket PATH] connect | disconnect
#include "DtrVersion.h"
#include "common/HelpRequest.h"
#include "common/RegularFile.h"
#include "fingerprint/devices/DemoFinger.h"
#include "fingerprint/sdk/RawSample.h"
#include "fp-synth/FingerprintSynthesizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QRandomGenerator>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds one request from the command line, sends it over a local socket and turns the answer into
// the exit code. The main function takes the options out of the argument list, picks the command,
// and for a placement gets an image from a file or from the synthesizer. Every request then goes
// through send(), which checks who owns the other end before it writes. Wrong usage ends with 2,
// while refusals and failed requests end with 1.
const char kUsage[] =
    "Usage: dtr-reader [--socket PATH] place EMPNUM [--finger 1|2]\n"
    "                                   a fresh impression of that employee's registered finger\n"
    "       dtr-reader [--socket PATH] place --impostor      a finger of nobody\n"
    "       dtr-reader [--socket PATH] place --image FILE    an image file (8-bit grey or any picture Qt reads)\n"
    "       dtr-reader [--socket PATH] connect | disconnect  attach or remove the kiosk's simulated reader\n"
    "--socket: the kiosk's reader socket (default $XDG_RUNTIME_DIR/dtr-reader.sock)\n";

// The kiosk's socket in this user's runtime folder; "" without one (never a shared folder).
QString defaultSocket()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/dtr-reader.sock");
}

int fail(const QString &message)
{
    std::fprintf(stderr, "dtr-reader: %s\n", qPrintable(message));
    return 1;
}

// Sends one request and prints the reader's answer; 0 when it said OK.
int send(const QString &socketPath, const QByteArray &request)
{
    if (socketPath.isEmpty())
        return fail(QStringLiteral("XDG_RUNTIME_DIR is not set: give the kiosk's socket with --socket PATH"));
    // A finger goes only to a kiosk of this user: the socket file and the process listening on it.
    struct stat st{};
    // lstat looks at the path itself, so a symbolic link is refused even when it leads to a
    // socket. A path that does not exist passes here and is reported by the connect below.
    if (::lstat(QFile::encodeName(socketPath).constData(), &st) == 0 && (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()))
        return fail(QStringLiteral("%1 is not a socket of this user's (owner %2); nothing was sent")
                        .arg(socketPath)
                        .arg(st.st_uid));
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(3000))
        return fail(QStringLiteral("no kiosk reader at %1 (%2)").arg(socketPath, socket.errorString()));
    // The kernel supplies these credentials for the connected peer, so the check holds even if the
    // path was replaced after lstat. It must stay ahead of the write, because the request can
    // carry a finger image.
    ucred peer{};
    socklen_t peerSize = sizeof(peer);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0
        || peer.uid != ::getuid())
        return fail(QStringLiteral("the process listening on %1 belongs to another user (uid %2); nothing was sent")
                        .arg(socketPath)
                        .arg(peer.uid));
    socket.write(request);
    // write() only queues the bytes and no event loop runs here, so this loop pushes them out. It
    // gives up on an error or after 3 seconds without progress; the reply then decides the result.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(3000)) {
    }
    QByteArray reply;
    // The answer may come in pieces and is complete at its newline. The 5 seconds apply to each
    // wait, not to the whole answer; a timeout or a closed connection ends the loop with whatever
    // has arrived.
    while (!reply.endsWith('\n') && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(5000)))
        reply += socket.readAll();
    reply = reply.trimmed();
    if (reply != "OK")
        return fail(reply.isEmpty() ? QStringLiteral("the reader did not answer") : QString::fromUtf8(reply));
    return 0;
}

// A text header line followed by the raw pixels, such as "PLACE 300 400 500" for a 300 by 400
// image at 500 dpi. Pixel bytes can equal a newline, so only the size in the header tells where
// the image ends.
QByteArray placeRequest(const fpsdk::GreyImage &image, int dpi)
{
    QByteArray request = QByteArray("PLACE ") + QByteArray::number(image.width) + ' '
                         + QByteArray::number(image.height) + ' ' + QByteArray::number(dpi) + '\n';
    request.append(reinterpret_cast<const char *>(image.data.data()), qsizetype(image.data.size()));
    return request;
}

} // namespace

int main(int argc, char *argv[])
{
    if (printVersionWhenAsked(argc, argv, "dtr-reader"))
        return 0;
    if (helpRequested(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // An empty default is no error yet, as --socket may still replace it; send() refuses a path
    // that stays empty.
    QString socketPath = defaultSocket();
    const qsizetype at = args.indexOf(QStringLiteral("--socket"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        socketPath = args.at(at + 1);
        // With the option and its value gone, the commands below can compare the whole list:
        // "--socket /run/a connect" leaves just "connect".
        args.remove(at, 2);
    }
    int finger = 1;
    const qsizetype fingerAt = args.indexOf(QStringLiteral("--finger"));
    if (fingerAt >= 0) {
        // A missing value counts as 0 and toInt() gives 0 for text, so one range check covers
        // both, and the removal below finds two entries.
        finger = fingerAt + 1 < args.size() ? args.at(fingerAt + 1).toInt() : 0;
        if (finger != 1 && finger != 2) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        args.remove(fingerAt, 2);
    }
    if (args == QStringList{QStringLiteral("connect")})
        return send(socketPath, "CONNECT\n");
    if (args == QStringList{QStringLiteral("disconnect")})
        return send(socketPath, "DISCONNECT\n");
    if (args.size() < 2 || args.first() != QLatin1String("place")) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // Placements differ from the registered impressions and from each other.
    const int impression = 100 + int(QRandomGenerator::global()->bounded(1000000));
    if (args.at(1) == QLatin1String("--image")) {
        if (args.size() != 3) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        // A pipe or a device would block the open or never end.
        const Status regular = RegularFile::check(args.at(2));
        if (!regular.ok())
            return fail(QStringLiteral("%1: %2").arg(args.at(2), regular.description()));
        fpsdk::RawSample sample;
        const fpsdk::Status status = fpsdk::RawSample::fromFile(args.at(2), 500, sample);
        if (!fpsdk::isOk(status))
            return fail(QStringLiteral("%1: %2").arg(args.at(2), QString::fromLatin1(fpsdk::statusText(status))));
        // The resolution sent is the one the sample holds, not a repeat of the 500 passed to
        // fromFile.
        return send(socketPath, placeRequest(sample.image(), sample.dpi()));
    }
    if (args.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::uint64_t seed = 0;
    if (args.at(1) == QLatin1String("--impostor")) {
        // A new random value goes in on each run, and --finger has no effect on this branch.
        seed = DemoFinger::impostorSeed(QRandomGenerator::global()->generate64());
    } else {
        // The number stays text, so leading zeros are kept: "0012" goes on as four characters.
        const QString empNum = args.at(1).trimmed();
        if (empNum.isEmpty() || empNum.size() > 10
            || !std::all_of(empNum.begin(), empNum.end(), [](QChar c) { return c.isDigit(); }))
            return fail(QStringLiteral("the employee number must be 1 to 10 digits"));
        seed = DemoFinger::seedForEmployee(empNum, finger);
    }
    // The seed fixes the ridges, and the impression number fixes how they were pressed: shift,
    // turn, distortion, contact area and noise. The same seed with another number is therefore the
    // same finger placed again.
    return send(socketPath, placeRequest(fpsynth::FingerprintSynthesizer::impression(seed, impression), 500));
}

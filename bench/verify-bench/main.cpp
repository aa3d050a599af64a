// verify-bench [--placements N]: the time from a finger placed on the reader to
// the decision, as the kiosk takes it. The finger's image goes through the
// simulated reader's socket; the verification chain is the kiosk's own, against
// a real embedded PAYROLL file where the employee has ten registered
// fingerprints. The genuine finger is registered last, so a match compares all
// ten, as a mismatch does. Prints the median and 95th percentile of each, and
// peak memory.
#include "database/ConnectionRule.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "dtr-admin/FingerEnrolment.h"
#include "fingerprint/devices/DemoFinger.h"
#include "fingerprint/devices/SimulatedReader.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Verifier.h"
#include "fp-synth/FingerprintSynthesizer.h"
#include "kiosk/reader/FingerprintReaderLink.h"
#include "privacy/TemplateProtection.h"
#include "platform/QtPendingEvents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The rows, the seals, the seed of the genuine finger and the number the host reports all use this
// one value; they must agree for the genuine finger to match.
const QString kEmployee = QStringLiteral("10001");
// Counts the genuine finger too, so nine impostors are registered. The row labels printed at the
// end spell out 10 and must change with it.
constexpr int kRegisteredFingers = 10;

// The kiosk screen as the chain sees it: notes when a decision was shown.
class DecisionHost : public FingerprintHost
{
public:
    QString employeeNumberText() const override { return kEmployee; }
    QString statusCaption() const override { return m_caption; }
    // Whatever the caption says, an alert ends the wait in main and counts as a refusal.
    void showAlert(const QString &caption) override
    {
        m_caption = caption;
        decided = true;
        matched = false;
    }
    void setFingerprintPicture(const QImage &picture) override { m_picture = picture; }
    QSize fingerprintPictureSize() const override { return {177, 209}; }
    void ProcessVerified(const QString &) override
    {
        decided = true;
        matched = true;
    }
    void letPendingEventsRun() override { m_pendingEvents.run(); }
    QWidget *subscriberWindow() override { return nullptr; }

    // main clears decided before each placement but leaves matched alone, so matched means
    // something only while decided is true.
    bool decided = false;
    bool matched = false;

private:
    QString m_caption;
    QImage m_picture;
    QtPendingEvents m_pendingEvents;
};

// Builds a text header followed directly by the pixels: an image of 300 by 400 starts with "PLACE
// 300 400 500\n". The element count of data is passed as the byte count, which holds only while a
// pixel takes one byte.
QByteArray placeRequest(const fpsdk::GreyImage &image)
{
    QByteArray request = "PLACE " + QByteArray::number(image.width) + ' ' + QByteArray::number(image.height) + " 500\n";
    request.append(reinterpret_cast<const char *>(image.data.data()), qsizetype(image.data.size()));
    return request;
}

struct Figures
{
    std::vector<double> ms;
    int wrong = 0;
};

// Takes the nearest rank without interpolating, on a copy, so the caller's order stays. With 20
// values, p 0.95 gives 0.95 * 19 + 0.5 = 18.55, so index 18, the 19th smallest; p 0.5 gives index
// 10, the upper of the two middle values. An empty list gives 0, as for the impostor row when
// there is one placement.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Linux gives ru_maxrss in kilobytes. The peak covers the whole process, so making the synthetic
// fingerprints counts as well.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the application object is built, which loads the platform plugin. The
    // offscreen plugin needs no display; a value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int placements = 40;
    const QStringList args = QGuiApplication::arguments();
    // A missing option gives -1 and an option without a value fails the second test, so both keep
    // 40. Text that is no number reads as 0 and is raised to 1.
    if (const qsizetype at = args.indexOf(QStringLiteral("--placements")); at > 0 && at + 1 < args.size())
        placements = std::max(1, args.at(at + 1).toInt());

    // Declared before the connection and the reader, so it is destroyed after them and removes the
    // directory once they are gone.
    QTemporaryDir folder;
    auto created = EmbeddedConnection::create(folder.filePath(QStringLiteral("payroll.db")), QStringLiteral("bench"));
    if (!created.ok()) {
        std::fprintf(stderr, "verify-bench: %s\n", qPrintable(created.status.description()));
        return 1;
    }
    QSqlDatabase db = created.value->database();

    // Nine fingers of other people first, the employee's own finger last.
    const std::uint64_t genuine = DemoFinger::seedForEmployee(kEmployee);
    std::vector<std::uint64_t> registered;
    // Uses impostor numbers 1001 to 1009. The impostors placed later are numbered from 5001 up, so
    // none of them repeats a registered number.
    for (int i = 1; i < kRegisteredFingers; ++i)
        registered.push_back(DemoFinger::impostorSeed(std::uint64_t(1000 + i)));
    registered.push_back(genuine);
    // Stored sealed under a site key, as every new database keeps them: the decision includes opening them.
    const auto protection = std::make_shared<const TemplateProtection>(QList<TemplateKey>{TemplateKey::generate()});
    std::vector<QByteArray> registeredRecords;
    QSqlQuery insert(db);
    int fingerIndex = 0;
    for (std::uint64_t seed : registered) {
        const QByteArray record =
            enrolmentRecord(fpsdk::RawSample(fpsynth::FingerprintSynthesizer::impression(seed, DemoFinger::kRegisteredImpression), 500))
                .value;
        insert.prepare(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES (?, ?, ?)"));
        insert.addBindValue(kEmployee);
        insert.addBindValue(++fingerIndex);
        // fingerIndex was raised when the row's value was bound, so the record is sealed under the
        // same index its row carries, starting at 1.
        insert.addBindValue(protection->seal(kEmployee, fingerIndex, record));
        registeredRecords.push_back(record);
        // The enrolment's outcome is judged by its record alone: an empty one stops here before
        // the insert runs.
        if (record.isEmpty() || !insert.exec()) {
            std::fprintf(stderr, "verify-bench: cannot register finger %d\n", fingerIndex);
            return 1;
        }
    }

    ConnectionState state;
    // The connection moves into state, so created.value must not be used from here on.
    state.DbConnection = std::move(created.value);
    SqlTimeKeepingDatabase database{ConnectionRule(state)};
    const QString socketPath = folder.filePath(QStringLiteral("reader.sock"));
    fpsdk::SimulatedDeviceBackend backend(socketPath);
    DecisionHost host;
    FingerprintReaderLink link(host, database, backend, protection);
    link.OpenFP();
    // OpenFP's outcome is read from currentReader(); without a reader the subscription is not
    // attempted.
    if (!link.currentReader() || !link.SubscribeFP().ok()) {
        std::fprintf(stderr, "verify-bench: the simulated reader did not open\n");
        return 1;
    }

    // Fresh impressions (never the registered one), made before the clock starts.
    Figures genuineFigures, impostorFigures;
    std::vector<double> extractMs, compareMs;
    // Computed once because every genuine placement is another impression of this same finger;
    // each impostor placement is a new finger.
    const fpsdk::FloatGrid genuineMaster = fpsynth::FingerprintSynthesizer::masterField(genuine);
    for (int n = 0; n < placements; ++n) {
        // Even placements are genuine, odd ones impostors: 40 give 20 of each, and an odd total
        // gives one more genuine.
        const bool own = n % 2 == 0;
        const fpsdk::GreyImage image = own
            ? fpsynth::FingerprintSynthesizer::impression(genuineMaster, genuine, 1 + n)
            : fpsynth::FingerprintSynthesizer::impression(DemoFinger::impostorSeed(std::uint64_t(5000 + n)), 1);
        const QByteArray request = placeRequest(image);

        // The parts of the chain on their own: processing and extraction, then the ten comparisons.
        {
            // This separate run on the same image ends before the full clock starts, so it adds
            // nothing to the decision time.
            QElapsedTimer part;
            part.start();
            fpsdk::Sample sample;
            fpsdk::Template probe;
            fpsdk::RawSampleProcessor().convert(fpsdk::RawSample(image, 500), sample);
            fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Verification, probe);
            extractMs.push_back(double(part.nsecsElapsed()) / 1e6);
            part.restart();
            // Uses the unsealed records, so compareMs leaves out opening the seals, which only the
            // full time includes.
            for (const QByteArray &record : registeredRecords) {
                fpsdk::Template t;
                t.importBytes(record);
                (void)fpsdk::Verifier().compare(t, probe);
            }
            compareMs.push_back(double(part.nsecsElapsed()) / 1e6);
        }

        // Each placement gets its own connection, made before the clock starts so that connecting
        // is not timed.
        QLocalSocket reader;
        reader.connectToServer(socketPath);
        if (!reader.waitForConnected(3000)) {
            std::fprintf(stderr, "verify-bench: %s\n", qPrintable(reader.errorString()));
            return 1;
        }
        host.decided = false;
        QElapsedTimer clock;
        clock.start();
        reader.write(request);
        // The socket and the decision depend on this thread's events, so waiting without
        // processing them would never end in a decision. With nothing pending the call returns at
        // once, so the loop spins and adds no sleep to the measured time. After 10 seconds it
        // gives up, and that time still enters the figures.
        while (!host.decided && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        Figures &figures = own ? genuineFigures : impostorFigures;
        figures.ms.push_back(ms);
        // Without a decision the placement is wrong whatever matched says, as it may still hold an
        // earlier result.
        if (!host.decided || host.matched != own)
            ++figures.wrong;
        reader.disconnectFromServer();
    }

    std::printf("verify-bench: %d registered fingerprints for the employee (sealed), %d placements through the reader socket\n",
                kRegisteredFingers, placements);
    const struct
    {
        const char *name;
        const Figures &figures;
    } rows[] = {{"genuine finger (match on the 10th)", genuineFigures}, {"impostor finger (no match in 10)", impostorFigures}};
    for (const auto &row : rows)
        std::printf("%-36s median %7.1f ms   p95 %7.1f ms   wrong decisions %d/%zu   (target: median < 100 ms)\n",
                    row.name, percentile(row.figures.ms, 0.5), percentile(row.figures.ms, 0.95), row.figures.wrong,
                    row.figures.ms.size());
    // The overall median is taken over the pooled times, not from the two medians.
    std::vector<double> all = genuineFigures.ms;
    all.insert(all.end(), impostorFigures.ms.begin(), impostorFigures.ms.end());
    std::printf("%-36s median %7.1f ms\n", "all placements", percentile(all, 0.5));
    std::printf("%-36s median %7.1f ms\n", "  of which processing and extraction", percentile(extractMs, 0.5));
    std::printf("%-36s median %7.1f ms\n", "  of which ten imports and comparisons", percentile(compareMs, 0.5));
    std::printf("%-36s %7ld MB\n", "peak memory (max RSS)", peakMegabytes());
    // Wrong or slow decisions are only reported in the output; the code is 1 only when the set-up
    // or a connection to the reader fails.
    return 0;
}

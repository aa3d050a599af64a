// demo-fingers-bench [probes]: the two registered fingers of ten demo employees,
// as the demo company registers them (read back from their record bytes, as the
// kiosk does), against fresh impressions of their own fingers (as dtr-reader
// places them) and against fingers of nobody (dtr-reader --impostor). Prints
// the misses of genuine fingers and the acceptances of impostors at the
// verifier's threshold, with the highest impostor scores.
#include "dtr-admin/DemoFingerprints.h"
#include "fingerprint/devices/DemoFinger.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Verifier.h"
#include "fp-synth/FingerprintSynthesizer.h"

#include <QCoreApplication>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>

namespace {

// A finger placed on the reader, as the kiosk's verification template.
fpsdk::Template probeOf(const fpsdk::GreyImage &placed)
{
    fpsdk::Sample sample;
    fpsdk::Template probe;
    fpsdk::RawSampleProcessor().convert(fpsdk::RawSample(placed, 500), sample);
    fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Verification, probe);
    return probe;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int probes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    constexpr int kEmployees = 10;

    // The demo company's own registration of each employee's fingers, in DemoFinger's order.
    QStringList employees;
    for (int e = 0; e < kEmployees; ++e)
        employees << QString::number(10201 + e);
    const QList<QByteArrayList> records = QtConcurrent::blockingMapped(employees, demoFingerprintRecords);
    std::vector<std::uint64_t> seeds;
    std::vector<fpsdk::Template> registered;
    for (qsizetype e = 0; e < employees.size(); ++e) {
        if (records[e].size() != qsizetype(std::size(DemoFinger::kRegisteredFingers))) {
            std::fprintf(stderr, "demo-fingers-bench: a finger of %s could not be registered\n", qPrintable(employees[e]));
            return 1;
        }
        for (qsizetype f = 0; f < records[e].size(); ++f) {
            seeds.push_back(DemoFinger::seedForEmployee(employees[e], DemoFinger::kRegisteredFingers[f]));
            registered.emplace_back();
            registered.back().importBytes(records[e][f]);
        }
    }

    // Each registered finger grown once: its probes are impressions of it.
    const QList<fpsdk::FloatGrid> masters = QtConcurrent::blockingMapped(
        QList<std::uint64_t>(seeds.begin(), seeds.end()), [](std::uint64_t seed) { return fpsynth::FingerprintSynthesizer::masterField(seed); });

    QList<int> index;
    for (int i = 0; i < probes; ++i)
        index << i;
    // A genuine probe: a fresh impression of one registered finger, scored against it.
    const QList<double> genuine = QtConcurrent::blockingMapped(index, [&](int i) {
        const size_t which = size_t(i) % seeds.size();
        const fpsdk::Template probe =
            probeOf(fpsynth::FingerprintSynthesizer::impression(masters[qsizetype(which)], seeds[which], 100 + i * 7919 % 1000000));
        return fpsdk::Verifier().compare(registered[which], probe).score;
    });
    // An impostor probe: a finger of nobody, scored against every registered finger.
    const QList<double> impostor = QtConcurrent::blockingMapped(index, [&](int i) {
        const fpsdk::Template probe = probeOf(fpsynth::FingerprintSynthesizer::impression(DemoFinger::impostorSeed(std::uint64_t(777000 + i)), 1));
        std::vector<double> scores;
        for (const fpsdk::Template &t : registered)
            scores.push_back(fpsdk::Verifier().compare(t, probe).score);
        return *std::max_element(scores.begin(), scores.end());
    });

    const double threshold = fpsdk::Verifier::threshold();
    const auto below = std::count_if(genuine.begin(), genuine.end(), [&](double s) { return s < threshold; });
    std::vector<double> sorted(impostor.begin(), impostor.end());
    std::sort(sorted.begin(), sorted.end());
    const auto accepted = std::count_if(sorted.begin(), sorted.end(), [&](double s) { return s >= threshold; });
    std::printf("demo fingers: %zu registered, threshold %.2f\n", registered.size(), threshold);
    std::printf("genuine probes   %5d   missed %lld\n", probes, static_cast<long long>(below));
    std::printf("impostor probes  %5d   accepted by some registered finger %lld (%.2f %% of probes, %.3f %% of %zu comparisons)"
                "   max score %.3f   p99 %.3f\n",
                probes, static_cast<long long>(accepted), 100.0 * double(accepted) / probes,
                100.0 * double(accepted) / double(size_t(probes) * registered.size()), size_t(probes) * registered.size(),
                sorted.back(), sorted[size_t(double(sorted.size() - 1) * 0.99)]);
    return 0;
}

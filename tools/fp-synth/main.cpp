// fp-synth: writes synthetic fingerprints as PNG.
//   fp-synth --seed S [--impressions N] [--first K] --out DIR
// writes DIR/master_S.png and DIR/S_K.png for K = first .. first+N-1 (default 1..8).
#include "fp-synth/FingerprintSynthesizer.h"
#include "DtrVersion.h"
#include "common/HelpRequest.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
const char kUsage[] = "Usage: fp-synth --seed S [--impressions N] [--first K] --out DIR\n"
                      "Writes DIR/master_S.png and DIR/S_K.png for K = first .. first+N-1 (default 1..8).\n";
} // namespace

int main(int argc, char **argv)
{
    // Version and help requests are handled before the arguments are parsed, so neither needs
    // --seed or --out.
    if (printVersionWhenAsked(argc, argv, "fp-synth"))
        return 0;
    if (helpRequested(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    quint64 seed = 1;
    int count = 8, first = 1;
    QString out;
    bool seedGiven = false;
    // Options are read as name and value pairs. For `--seed 5 --out` the loop ends after the seed,
    // out stays empty and the check below prints the usage.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        bool ok = true;
        if (args[i] == QLatin1String("--seed")) {
            seed = args[i + 1].toULongLong(&ok);
            // 0 is a valid seed, so a flag, not the value, records that one was given.
            seedGiven = ok;
        } else if (args[i] == QLatin1String("--impressions"))
            count = args[i + 1].toInt(&ok);
        else if (args[i] == QLatin1String("--first"))
            first = args[i + 1].toInt(&ok);
        else if (args[i] == QLatin1String("--out"))
            out = args[i + 1];
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "fp-synth: bad argument %s %s\n", qPrintable(args[i]), qPrintable(args[i + 1]));
            // Exit code 2 means bad arguments, 1 means the output could not be written.
            return 2;
        }
    }
    // A count of 0 passes: only the master picture is written then.
    if (!seedGiven || out.isEmpty() || count < 0 || count > 1000) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Creates missing parent directories too, and succeeds when the directory already exists.
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "fp-synth: cannot create %s\n", qPrintable(out));
        return 1;
    }
    using fpsynth::FingerprintSynthesizer;
    // Computed once and shared by all impressions in the loop below, which saves growing the
    // ridges again for each.
    const fpsdk::FloatGrid master = FingerprintSynthesizer::masterField(seed);
    if (!FingerprintSynthesizer::toQImage(FingerprintSynthesizer::masterPrint(seed))
             .save(QDir(out).filePath(QStringLiteral("master_%1.png").arg(seed)))) {
        std::fprintf(stderr, "fp-synth: cannot write into %s\n", qPrintable(out));
        return 1;
    }
    // With --first 3 --impressions 2, k takes 3 and 4.
    for (int k = first; k < first + count; ++k)
        FingerprintSynthesizer::toQImage(FingerprintSynthesizer::impression(master, seed, k))
            .save(QDir(out).filePath(QStringLiteral("%1_%2.png").arg(seed).arg(k)));
    return 0;
}

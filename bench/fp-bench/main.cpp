// fp-bench DIR... : runs the verification protocol on each sample set and pooled, and prints
// one line per set, a line starting with "pooled:", the machine's throughput and the kiosk's
// figures per attempt (line "kiosk:").
#include "fp-bench/BenchSet.h"
#include "fp-bench/ErrorRates.h"
#include "fp-bench/IndexRates.h"
#include "fp-bench/KioskProtocol.h"
#include "fp-bench/SyntheticImpostors.h"
#include "fp-bench/Throughput.h"

#ifdef DTR_HAVE_LIBFPRINT
#include "fp-bench/LibfprintTimer.h"
#endif

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/MinutiaeMatcher.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Verifier.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Takes a copy, since nth_element reorders it. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3. An empty list gives 0, which printLine() takes as "no times".
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Draws what the extractor saw in one sample: the grey image, the skeleton in blue over it and the
// minutiae as circles with a direction line. Extraction is run once more here, because the
// template does not hand out the skeleton to this code.
void dumpPicture(const QString &dir, const BenchItem &item, const fpsdk::Sample &sample)
{
    fpsdk::MinutiaeSet set;
    fpsdk::Grid<std::uint8_t> skeleton;
    fpsdk::FeatureExtractor::minutiae(sample, set, &skeleton);
    const auto &img = sample.image();
    QImage out(img.width, img.height, QImage::Format_RGB32);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const int g = img.at(x, y);
            // The size of the skeleton is tested first, so without one the picture simply stays
            // grey.
            out.setPixel(x, y, !skeleton.isEmpty() && skeleton.at(x, y) ? qRgb(0, 160, 255) : qRgb(g, g, g));
        }
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto &m : set.minutiae) {
        p.setPen(QPen(m.type == fpsdk::MinutiaType::RidgeEnding ? Qt::red : Qt::green, 1.5));
        p.drawEllipse(QPointF(m.x, m.y), 4, 4);
        // The sine is added to y, which grows downwards in an image: angle 0 points right and a
        // quarter turn points down.
        p.drawLine(QPointF(m.x, m.y), QPointF(m.x + 12 * std::cos(m.angle), m.y + 12 * std::sin(m.angle)));
    }
    p.end();
    out.save(QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(item.finger).arg(item.impression)));
}

// The same fields serve one set and the pooled run. Lists are kept instead of finished rates
// because the pooled EER and medians have to be worked out from the joined values; they cannot be
// had from the sets' results.
struct Totals {
    std::vector<double> genuine, impostor, isoGenuine, isoImpostor;
    std::vector<double> extractMs, libfprintMs, importUs, prepareUs;
    double compareSeconds = 0, isoCompareSeconds = 0;
    long comparisons = 0, isoComparisons = 0;
    int failures = 0, images = 0;
};

// Takes a rate from 0 to 1: 0.0123 becomes 1.23%.
QString percent(double v) { return QString::number(v * 100, 'f', 2) + QLatin1Char('%'); }

// Prints the one-line summary of a set or of the pooled totals. The EER and FMR figures come from
// a search over thresholds, while FMR@t and FNMR@t are taken at the verifier's fixed threshold, so
// the two groups need not agree.
void printLine(const QString &name, const Totals &t)
{
    const ErrorRates ours = ErrorRates::compute(t.genuine, t.impostor);
    const ErrorRates iso = ErrorRates::compute(t.isoGenuine, t.isoImpostor);
    double fmr = 0, fnmr = 0;
    ErrorRates::at(t.genuine, t.impostor, fpsdk::Verifier::threshold(), fmr, fnmr);
    const double ext = median(t.extractMs), lib = median(t.libfprintMs);
    // The first call fills %1 to %5 together; each later one fills the lowest marker left, so the
    // failures land in %6 and the order of the calls matters.
    QString line = QStringLiteral("%1: EER=%2 FMR100=%3 FMR1000=%4 FMR0=%5 fte=%6/%7 extract_ms=%8 libfprint_ms=%9")
                       .arg(name, percent(ours.eer), percent(ours.fnmrAt1), percent(ours.fnmrAt01),
                            percent(ours.fnmrAtZero))
                       .arg(t.failures)
                       .arg(t.images)
                       .arg(ext, 0, 'f', 1)
                       .arg(lib, 0, 'f', 1);
    // Without libfprint times the median is 0, and the ratio is printed as 0 instead of dividing
    // by it.
    line += QStringLiteral(" extract_ratio=%1").arg(lib > 0 ? ext / lib : 0.0, 0, 'f', 2);
    // The plain compare_per_s is for the imported records; our own templates' speed follows as
    // own_compare_per_s. Both are 0 when nothing was timed.
    line += QStringLiteral(" compare_per_s=%1").arg(t.isoCompareSeconds > 0 ? double(t.isoComparisons) / t.isoCompareSeconds : 0.0, 0, 'f', 0);
    line += QStringLiteral(" own_compare_per_s=%1").arg(t.compareSeconds > 0 ? double(t.comparisons) / t.compareSeconds : 0.0, 0, 'f', 0);
    line += QStringLiteral(" import_us=%1 prepare_us=%2").arg(median(t.importUs), 0, 'f', 2).arg(median(t.prepareUs), 0, 'f', 1);
    line += QStringLiteral(" threshold=%1 FMR@t=%2 FNMR@t=%3 max_impostor=%4")
                .arg(fpsdk::Verifier::threshold(), 0, 'f', 3)
                .arg(percent(fmr), percent(fnmr))
                .arg(ours.maxImpostor, 0, 'f', 3);
    // compute() returns zeros for empty lists, which would read as perfect rates, so a set without
    // record scores says "none".
    if (t.isoGenuine.empty() && t.isoImpostor.empty())
        line += QStringLiteral(" | iso: none");
    else
        line += QStringLiteral(" | iso: EER=%1 FMR100=%2 FMR1000=%3").arg(percent(iso.eer), percent(iso.fnmrAt1), percent(iso.fnmrAt01));
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The `count` highest impostor comparisons among all the sets' templates (different fingers of
// one set, and fingers of different sets), each with what made its score.
void printTail(std::vector<BenchSet> &sets, int count)
{
    struct Entry {
        double score;
        const BenchItem *a;
        const BenchItem *b;
        const QString *setA;
        const QString *setB;
    };
    std::vector<Entry> all;
    const fpsdk::Verifier verifier;
    // Each item is kept with the address of its set's name, which also serves as the set's
    // identity below: two folders with the same name still count as different sets.
    std::vector<std::pair<const BenchItem *, const QString *>> items;
    for (BenchSet &set : sets)
        for (const BenchItem &item : set.items())
            items.emplace_back(&item, &set.name());
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            // Same set and same finger is a genuine pair, which has no place among impostors.
            if (items[i].second == items[j].second && items[i].first->finger == items[j].first->finger)
                continue;
            all.push_back({verifier.compare(items[i].first->ours, items[j].first->ours).score, items[i].first, items[j].first,
                           items[i].second, items[j].second});
        }
    // Limited to the pairs there are, as partial_sort needs an end inside the list. Only the
    // entries shown are put in order.
    const size_t shown = std::min(all.size(), size_t(std::max(0, count)));
    std::partial_sort(all.begin(), all.begin() + long(shown), all.end(), [](const Entry &x, const Entry &y) { return x.score > y.score; });
    for (size_t k = 0; k < shown; ++k) {
        const Entry &e = all[k];
        // The details are worked out again for the entries shown only, which spares keeping them
        // for all the pairs.
        const auto w = fpsdk::MinutiaeMatcher::explain(e.a->ours.cylinders(), e.b->ours.cylinders());
        std::printf("tail %zu: %s/%d_%d %s/%d_%d score=%.3f local=%.3f global=%.3f minutiae=%d/%d matched=%d shared=%d/%d "
                    "chance=%.2f spacing=%.2f placed_periods=%.3f overlap_periods=%.3f placed_flow=%.3f field=%.3f cells=%d\n",
                    k + 1, qPrintable(*e.setA), e.a->finger, e.a->impression, qPrintable(*e.setB), e.b->finger, e.b->impression, e.score,
                    w.local, w.global, w.minutiaeA, w.minutiaeB, w.matched, w.sharedA, w.sharedB, w.chance, w.spacing * w.placementFactor,
                    w.spacingRatio, w.overlapSpacingRatio, w.flow, w.field, w.fieldCells);
    }
    std::fflush(stdout);
}

// Prints one line of index figures. The rows are passed in because IndexRates holds the number of
// fingers, not of registered rows.
void printIndex(const char *name, const IndexRates &r, int rows)
{
    QString line = QStringLiteral("%1: fingers=%2 rows=%3 probes=%4").arg(QLatin1String(name)).arg(r.fingers).arg(rows).arg(r.probes);
    // The penetration printed is the share really let through, not the one asked for: with 30
    // fingers, 0.033 is rounded up to 1 candidate and printed as 3.33%.
    for (size_t k = 0; k < r.penetration.size(); ++k)
        line += QStringLiteral(" | candidates=%1 penetration=%2 hit=%3")
                    .arg(r.candidates[k])
                    .arg(percent(r.fingers ? double(r.candidates[k]) / r.fingers : 0.0))
                    .arg(percent(r.hitRate[k]));
    line += QStringLiteral(" | query_ms=%1 index_bytes_per_row=%2").arg(r.queryMs, 0, 'f', 3).arg(r.bytesPerRow, 0, 'f', 0);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The synthetic fingers' first two impressions registered, the third placed.
void printSyntheticIndex(const std::vector<SyntheticFinger> &fingers)
{
    // The rows point at minutiae inside the fingers' templates, so the fingers must stay in place
    // until indexRates() returns. With more than three impressions, those after the third are
    // placed too; with two or fewer there are no probes and the hit rates print as 0.
    std::vector<IndexRow> registered, probes;
    for (const SyntheticFinger &f : fingers)
        if (!f.tmpl.isEmpty())
            (f.impression <= 2 ? registered : probes).push_back({f.master, &f.tmpl.minutiae()});
    printIndex("synthetic index", indexRates(registered, probes, {0.01, 0.02, 0.05, 0.10}), int(registered.size()));
}

// The 95 % upper bound of a rate from `events` in `trials`: the rule of three for none, else
// the Poisson bound's usual approximation.
double upperBound(long events, long trials)
{
    // Without trials nothing is known about the rate, so the bound is the largest a rate can be.
    if (trials <= 0)
        return 1.0;
    // No event in 3000 trials gives a bound of 0.001.
    if (events == 0)
        return 3.0 / double(trials);
    const double k = double(events);
    // With 4 events in 1000 trials this is (4 + 3.92 + 2) / 1000, about 0.0099, against an
    // observed rate of 0.004.
    return (k + 1.96 * std::sqrt(k) + 2.0) / double(trials);
}

// Prints the impostor tail on four lines: single comparisons, kiosk attempts, comparisons with the
// shared templates, and the time. Counts come with an upper bound where few events are expected,
// since a count of 0 alone does not say how small the rate is.
void printSynthetic(const SyntheticTail &t, int masters, int impressions)
{
    QString line = QStringLiteral("synthetic: masters=%1 impressions=%2 impostor_comparisons=%3").arg(masters).arg(impressions).arg(t.comparisons);
    for (size_t k = 0; k < t.thresholds.size(); ++k)
        line += QStringLiteral(" at_or_above_%1=%2 (FMR<=%3)")
                    .arg(t.thresholds[k], 0, 'f', 3)
                    .arg(t.atOrAbove[k])
                    .arg(upperBound(t.atOrAbove[k], t.comparisons), 0, 'g', 2);
    line += QStringLiteral(" highest=%1 (%2 vs %3)").arg(t.highest, 0, 'f', 3).arg(t.highestA).arg(t.highestB);
    std::printf("%s\n", qPrintable(line));
    std::printf("synthetic kiosk: rows=1-3 attempts=%ld accepted=%ld (per attempt <= %.2g at 95%%) highest=%.3f\n", t.attempts,
                t.attemptsAccepted, upperBound(t.attemptsAccepted, t.attempts), t.highestAttempt);
    std::printf("synthetic vs shared: comparisons=%ld highest=%.3f at_threshold=%ld\n", t.crossComparisons, t.crossHighest, t.crossAtThreshold);
    std::printf("synthetic time: %.1f s comparing\n", t.seconds);
    std::fflush(stdout);
}

} // namespace

// Runs in stages that build on each other. Each set is loaded, extracted or read from the cache,
// scored and printed; the loaded sets then feed the cross-set scores, the pooled line, the
// throughput, the kiosk, the index and, on request, the tail and the synthetic fingers. Returns 2
// when there is nothing to do and 1 when a folder holds no usable images.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool useLibfprint = true;
    bool verbose = false;
    int repeat = 3;
    int tail = 0, synthetic = 0, syntheticImpressions = 3;
    QString dumpDir, scoreFile, cacheDir;
    QStringList dirs;
    // An option takes the next argument only if there is one; left without its value at the end,
    // it falls through to the last branch and is read as a folder. Text that is not a number
    // counts as 0, so --repeat then becomes 1.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--verbose"))
            verbose = true;
        else if (args[i] == QLatin1String("--no-libfprint"))
            useLibfprint = false;
        else if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--tail") && i + 1 < args.size())
            tail = std::max(0, args[++i].toInt());
        else if (args[i] == QLatin1String("--synthetic") && i + 1 < args.size())
            synthetic = std::max(0, args[++i].toInt());
        else if (args[i] == QLatin1String("--synthetic-impressions") && i + 1 < args.size())
            syntheticImpressions = std::clamp(args[++i].toInt(), 1, 20);
        else if (args[i] == QLatin1String("--cache") && i + 1 < args.size())
            cacheDir = args[++i];
        else if (args[i] == QLatin1String("--dump") && i + 1 < args.size())
            dumpDir = args[++i];
        else if (args[i] == QLatin1String("--scores") && i + 1 < args.size())
            scoreFile = args[++i];
        else
            dirs << args[i];
    }
    // Synthetic fingers need no folders, so this runs them alone, with no shared templates to
    // compare them with.
    if (dirs.isEmpty() && synthetic > 0) {
        // hardware_concurrency() may return 0 when the number is not known, so at least one thread
        // is asked for.
        const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
        // The first seed is fixed: master m uses 100000 + m on each run, which keeps runs with
        // different matcher settings comparable.
        const auto fingers = makeSyntheticFingers(synthetic, syntheticImpressions, 100000, threads);
        printSynthetic(syntheticTail(fingers, {}, {0.20, 0.25, 0.30, fpsdk::Verifier::threshold()}, threads), synthetic, syntheticImpressions);
        printSyntheticIndex(fingers);
        return 0;
    }
    if (dirs.isEmpty()) {
        std::fprintf(stderr, "usage: fp-bench [--no-libfprint] [--verbose] [--repeat N] [--dump DIR] [--scores FILE] [--cache DIR] [--tail N] [--synthetic N [--synthetic-impressions K]] SETDIR...\n"
                     "  --tail N    lists the N highest impostor comparisons of all sets, each with what made its score\n"
                     "  --synthetic N  compares N synthetic fingers (K impressions each, default 3) with each other and with the sets' templates\n"
                     "  --repeat N  times each extraction (ours and libfprint's) N times, alternately, and keeps the fastest (default 3)\n"
                     "  --cache DIR keeps our templates there and reuses them (to tune the matcher alone)\n");
        return 2;
    }
    if (!dumpDir.isEmpty())
        QDir().mkpath(dumpDir);
    if (!cacheDir.isEmpty())
        QDir().mkpath(cacheDir);
    // Stays closed without --scores, so the later writes ask isOpen() and not the option.
    QFile scores(scoreFile);
    if (!scoreFile.isEmpty())
        scores.open(QIODevice::WriteOnly | QIODevice::Text);

    Totals pooled;
    // Keeps the finished sets with their templates, which the stages after the loop compare across
    // sets.
    std::vector<BenchSet> sets;
    const fpsdk::RawSampleProcessor processor;
    const fpsdk::FeatureExtractor extractor;
    for (const QString &dir : dirs) {
        BenchSet set;
        // One folder without matching names ends the whole run, so the pooled figures never
        // silently lack a set.
        if (!set.load(dir)) {
            std::fprintf(stderr, "%s: no FINGER_IMPRESSION.png images\n", qPrintable(dir));
            return 1;
        }
        Totals t;
        if (!dumpDir.isEmpty())
            QDir().mkpath(QDir(dumpDir).filePath(set.name()));
        for (BenchItem &item : set.items()) {
            ++t.images;
            fpsdk::RawSample raw;
            fpsdk::Sample sample;
            bool ok = fpsdk::RawSample::fromFile(item.png, 500, raw) == fpsdk::Status::Ok;
            // Set "a", finger 3, impression 2 is cached as a-3_2.iso. The folder's name is the
            // only part that tells sets apart, so sets sharing a cache need different names.
            const QString cached = cacheDir.isEmpty() ? QString()
                : QDir(cacheDir).filePath(QStringLiteral("%1-%2_%3.iso").arg(set.name()).arg(item.finger).arg(item.impression));
            QFile cache(cached);
            // A cached template replaces extraction and the libfprint timing, and its import alone
            // decides ok. The sample stays empty, so no picture is drawn for it. After a change to
            // the extractor the cache has to be emptied, or the old templates are used again.
            if (!cached.isEmpty() && cache.exists() && cache.open(QIODevice::ReadOnly)) {
                ok = item.ours.importBytes(cache.readAll()) == fpsdk::Status::Ok;
                item.extractMs = 0;
            } else {
                // The machine may be shared: each image is extracted (and given to libfprint)
                // `repeat` times, alternately, and the fastest run of each counts.
                const bool loaded = ok;
                // -1 means that no run has been timed yet, so the first time is taken as it is.
                double best = -1, bestLibfprint = -1;
                for (int r = 0; r < repeat; ++r) {
                    fpsdk::Sample converted;
                    fpsdk::Template made;
                    // The clock covers conversion and extraction but not reading the PNG, which
                    // was done once before the loop.
                    const auto t0 = Clock::now();
                    // ok is set anew in each run, so the result of reading the file is carried in
                    // by loaded; without it an unreadable image could pass as a good one.
                    ok = loaded && processor.convert(raw, converted) == fpsdk::Status::Ok;
                    ok = ok && extractor.extract(converted, fpsdk::FeatureExtractor::Verification, made) == fpsdk::Status::Ok;
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    best = best < 0 ? ms : std::min(best, ms);
                    // The last run's sample and template are kept, whichever run was the fastest;
                    // the input is the same for all of them.
                    sample = converted;
                    item.ours = made;
#ifdef DTR_HAVE_LIBFPRINT
                    if (useLibfprint && !raw.isEmpty()) {
                        // libfprint gets the image as loaded, before our conversion.
                        const double lib = timeLibfprintDetection(raw.image());
                        if (lib >= 0)
                            bestLibfprint = bestLibfprint < 0 ? lib : std::min(bestLibfprint, lib);
                    }
#endif
                }
                item.extractMs = best;
                // If no run gave a usable time, nothing is added, so the median is not pulled down
                // by a -1.
                if (bestLibfprint >= 0)
                    t.libfprintMs.push_back(bestLibfprint);
                // Only a good extraction is stored, so a failed image is tried again on the next
                // run.
                if (ok && !cached.isEmpty() && cache.open(QIODevice::WriteOnly))
                    cache.write(item.ours.exportBytes());
            }
            // Failures are counted but their times are dropped. A template from the cache has time
            // 0 and is left out as well, so the median covers real extractions only.
            if (!ok)
                ++t.failures;
            else if (cached.isEmpty() || item.extractMs > 0)
                t.extractMs.push_back(item.extractMs);
            if (!dumpDir.isEmpty() && !sample.isEmpty())
                dumpPicture(QDir(dumpDir).filePath(set.name()), item, sample);
            if (!item.iso.isEmpty()) {
                QFile f(item.iso);
                if (f.open(QIODevice::ReadOnly)) {
                    const QByteArray bytes = f.readAll();
                    // One import is too short to time well, so 200 are timed together and divided:
                    // 500 us in all is 2.5 us each.
                    constexpr int kRepeat = 200;
                    fpsdk::Template probe;
                    const auto s0 = Clock::now();
                    for (int r = 0; r < kRepeat; ++r)
                        probe.importBytes(bytes);
                    t.importUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s0).count() / kRepeat);
                    // Imported once more into the item itself; the loop above used a scratch
                    // template.
                    if (item.imported.importBytes(bytes) == fpsdk::Status::Ok) {
                        // The first cylinders() call builds the matching form, and that is what is
                        // timed. It has to come before score(true), which would otherwise build it
                        // first.
                        const auto s1 = Clock::now();
                        item.imported.cylinders();
                        t.prepareUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s1).count());
                    }
                }
            }
        }
        // Images that failed stay in the set with the template they have, so their pairs are
        // scored too and count in the error rates.
        const BenchScores own = set.score(false);
        // Sets without records (synthetic ones, say) have no third-party figures: comparing
        // empty templates would only time the empty-template shortcut.
        const bool anyRecord = std::any_of(set.items().begin(), set.items().end(),
                                           [](const BenchItem &item) { return !item.imported.isEmpty(); });
        // Empty scores make printLine() write "iso: none".
        const BenchScores iso = anyRecord ? set.score(true) : BenchScores{};
        t.genuine = own.genuine;
        t.impostor = own.impostor;
        t.isoGenuine = iso.genuine;
        t.isoImpostor = iso.impostor;
        t.compareSeconds = own.seconds;
        t.isoCompareSeconds = iso.seconds;
        // There is one score per comparison: 30 fingers with 8 impressions give 840 genuine and
        // 27840 impostor scores, 28680 in all.
        t.comparisons = long(own.genuine.size() + own.impostor.size());
        t.isoComparisons = long(iso.genuine.size() + iso.impostor.size());
        if (verbose) {
            auto name = [&](int i) { return QStringLiteral("%1_%2").arg(set.items()[size_t(i)].finger).arg(set.items()[size_t(i)].impression); };
            // Positions are sorted instead of scores, because a score and its pair share a
            // position in two separate lists.
            std::vector<size_t> order(own.impostor.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // Highest impostors first, and below the lowest genuine scores first: the pairs
            // closest to being decided wrongly. They go to stderr, apart from the result lines.
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return own.impostor[a] > own.impostor[b]; });
            for (size_t k = 0; k < std::min<size_t>(5, order.size()); ++k)
                std::fprintf(stderr, "  impostor %s %s %.4f\n", qPrintable(name(own.impostorPairs[order[k]].first)),
                             qPrintable(name(own.impostorPairs[order[k]].second)), own.impostor[order[k]]);
            order.resize(own.genuine.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return own.genuine[a] < own.genuine[b]; });
            for (size_t k = 0; k < std::min<size_t>(8, order.size()); ++k)
                std::fprintf(stderr, "  genuine %s %s %.4f\n", qPrintable(name(own.genuinePairs[order[k]].first)),
                             qPrintable(name(own.genuinePairs[order[k]].second)), own.genuine[order[k]]);
        }
        // One score per line after the set's name and a kind: g and i for genuine and impostor
        // with our templates, iso-g and iso-i with the records.
        if (scores.isOpen()) {
            for (double g : own.genuine)
                scores.write(QStringLiteral("%1 g %2\n").arg(set.name()).arg(g, 0, 'f', 5).toUtf8());
            for (double g : own.impostor)
                scores.write(QStringLiteral("%1 i %2\n").arg(set.name()).arg(g, 0, 'f', 5).toUtf8());
            for (double g : iso.genuine)
                scores.write(QStringLiteral("%1 iso-g %2\n").arg(set.name()).arg(g, 0, 'f', 5).toUtf8());
            for (double g : iso.impostor)
                scores.write(QStringLiteral("%1 iso-i %2\n").arg(set.name()).arg(g, 0, 'f', 5).toUtf8());
        }
        printLine(set.name(), t);
        // Growing the vector can move the sets, so pointers to items are taken only after this
        // loop has ended.
        sets.push_back(set);

        // The pooled lists join the sets' values, so a set with more pairs weighs more than it
        // would in an average of the sets' rates.
        auto append = [](std::vector<double> &to, const std::vector<double> &from) { to.insert(to.end(), from.begin(), from.end()); };
        append(pooled.genuine, t.genuine);
        append(pooled.impostor, t.impostor);
        append(pooled.isoGenuine, t.isoGenuine);
        append(pooled.isoImpostor, t.isoImpostor);
        append(pooled.extractMs, t.extractMs);
        append(pooled.libfprintMs, t.libfprintMs);
        append(pooled.importUs, t.importUs);
        append(pooled.prepareUs, t.prepareUs);
        // Times and counts are summed separately, so the pooled speed is all comparisons over all
        // seconds.
        pooled.compareSeconds += t.compareSeconds;
        pooled.isoCompareSeconds += t.isoCompareSeconds;
        pooled.comparisons += t.comparisons;
        pooled.isoComparisons += t.isoComparisons;
        pooled.failures += t.failures;
        pooled.images += t.images;
    }
    // Fingers of different sets are different fingers too: more impostor pairs for the tail of
    // the impostor scores, where the operating point lies.
    std::vector<double> cross;
    const fpsdk::Verifier verifier;
    // Two sets of 240 items give 57600 pairs. These scores are reported on a line of their own and
    // are not added to the pooled rates.
    for (size_t a = 0; a < sets.size(); ++a)
        for (size_t b = a + 1; b < sets.size(); ++b)
            for (const BenchItem &x : sets[a].items())
                for (const BenchItem &y : sets[b].items())
                    cross.push_back(verifier.compare(x.ours, y.ours).score);
    if (scores.isOpen())
        for (double c : cross)
            scores.write(QStringLiteral("cross i %1\n").arg(c, 0, 'f', 5).toUtf8());
    // With a single set there are no such pairs, and max_element must not be read on an empty
    // list.
    if (!cross.empty()) {
        const long above = std::count_if(cross.begin(), cross.end(), [](double s) { return s >= fpsdk::Verifier::threshold(); });
        std::printf("cross-set impostors: %zu max=%.3f matches_at_threshold=%ld\n", cross.size(),
                    *std::max_element(cross.begin(), cross.end()), above);
    }
    printLine(QStringLiteral("pooled"), pooled);
    // The figures above are one thread's; this is what the whole machine does with the
    // third-party records of every set.
    std::vector<const fpsdk::Template *> records;
    for (BenchSet &set : sets)
        for (const BenchItem &item : set.items())
            if (!item.imported.isEmpty())
                records.push_back(&item.imported);
    // A comparison takes two records, so with fewer the line is left out.
    if (records.size() > 1) {
        const Throughput all = compareThroughput(records, int(std::max(1u, std::thread::hardware_concurrency())));
        std::printf("all cores: threads=%d compare_per_s=%.0f\n", all.threads, all.perSecond);
    }
    // The kiosk's own figure: per attempt, with 1, 2 or 3 impressions registered.
    QString kiosk = QStringLiteral("kiosk: threshold=%1").arg(fpsdk::Verifier::threshold(), 0, 'f', 3);
    // The FRR is printed as a rate with its counts, the FARs as counts alone, which shows how few
    // events stand behind them. The rows read 1, 1-2 and 1-3.
    for (const KioskFigures &k : kioskProtocol(sets))
        kiosk += QStringLiteral(" | rows=%1 FRR=%2 (%3/%4) FAR_within=%5/%6 FAR_across=%7/%8 max_impostor=%9")
                     .arg(k.rows == 1 ? QStringLiteral("1") : QStringLiteral("1-%1").arg(k.rows))
                     .arg(percent(k.genuineAttempts ? double(k.rejected) / double(k.genuineAttempts) : 0.0))
                     .arg(k.rejected)
                     .arg(k.genuineAttempts)
                     .arg(k.withinAccepted)
                     .arg(k.withinAttempts)
                     .arg(k.acrossAccepted)
                     .arg(k.acrossAttempts)
                     .arg(k.maxImpostor, 0, 'f', 3);
    std::printf("%s\n", qPrintable(kiosk));
    // The search's first stage: impressions 1-3 of every finger registered, 4-8 placed.
    {
        std::vector<IndexRow> registered, probes;
        for (size_t k = 0; k < sets.size(); ++k)
            for (const BenchItem &item : sets[k].items())
                if (!item.ours.isEmpty())
                    (item.impression <= 3 ? registered : probes).push_back({int(k) * 1000 + item.finger, &item.ours.minutiae()});
        // With 120 registered fingers, 0.033 lets 4 candidates through and 0.066 lets 8.
        printIndex("index", indexRates(registered, probes, {0.033, 0.066, 0.10, 0.20}), int(registered.size()));
    }
    // Done on request only, as it compares the templates of all the sets over again and holds an
    // entry for each impostor pair.
    if (tail > 0)
        printTail(sets, tail);
    if (synthetic > 0) {
        const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
        const auto fingers = makeSyntheticFingers(synthetic, syntheticImpressions, 100000, threads);
        std::vector<const fpsdk::Template *> shared;
        // Empty templates are left out, since their comparisons would add to the count without
        // saying anything about impostors.
        for (BenchSet &set : sets)
            for (const BenchItem &item : set.items())
                if (!item.ours.isEmpty())
                    shared.push_back(&item.ours);
        // The verifier's own threshold comes last, after three fixed ones that show how the tail
        // falls off.
        printSynthetic(syntheticTail(fingers, shared, {0.20, 0.25, 0.30, fpsdk::Verifier::threshold()}, threads), synthetic, syntheticImpressions);
        printSyntheticIndex(fingers);
    }
    return 0;
}

/*
 * Makes synthetic fingers and measures how high the scores of different ones reach.
 * makeSyntheticFingers() fills a list ordered by master and then impression; syntheticTail()
 * compares its templates on several threads, keeps the scores in a square table and then replays
 * the kiosk's attempts from that table without comparing again. The kiosk step relies on a
 * master's impressions standing next to each other, beginning with impression 1.
 */
#include "fp-bench/SyntheticImpostors.h"

#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Verifier.h"
#include "fp-synth/FingerprintSynthesizer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using fpsynth::FingerprintSynthesizer;

// Ridge periods 6..12 px in turn: children's and adults' fingers, dense and coarse sensors.
double periodOf(int master) { return 6.0 + (master * 7 % 13) * 0.5; }

// Every third impression touches a small window only, as a small sensor or a fingertip gives.
fpsdk::GreyImage placed(fpsdk::GreyImage image, int master, int impression)
{
    if ((master + impression) % 3 != 0)
        return image;
    // Master 0, impression 3 gives 110 + 51 = 161: pixels up to 80 to either side of the centre
    // and 96 above or below stay, the rest turns white.
    const int side = 110 + (master * 31 + impression * 17) % 90; // 110 .. 199 px
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (std::abs(x - image.width / 2) > side / 2 || std::abs(y - image.height / 2) > side * 3 / 5)
                image.at(x, y) = 255;
    return image;
}

template<typename Work>
void onThreads(int threads, long count, Work work)
{
    // A shared counter deals out the indices, so a thread that finishes early takes more work and
    // no index is done twice. The work runs on several threads at once and must guard what it
    // shares.
    std::atomic<long> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back([&] {
            for (long i = next++; i < count; i = next++)
                work(i);
        });
    for (auto &t : pool)
        t.join();
}

} // namespace

std::vector<SyntheticFinger> makeSyntheticFingers(int masters, int impressions, std::uint64_t firstSeed, int threads)
{
    // Sized in full beforehand, so threads fill separate elements without a lock and the vector
    // never moves under them.
    std::vector<SyntheticFinger> out(size_t(masters) * size_t(impressions));
    onThreads(threads, masters, [&](long m) {
        // The seed follows the master's number, not the thread, so the number of threads does not
        // change which seeds are used.
        const std::uint64_t seed = firstSeed + std::uint64_t(m);
        const fpsdk::FloatGrid master = FingerprintSynthesizer::masterField(seed, periodOf(int(m)));
        const fpsdk::RawSampleProcessor processor;
        const fpsdk::FeatureExtractor extractor;
        for (int k = 1; k <= impressions; ++k) {
            // With 3 impressions, master 2 takes elements 6 to 8. A failed conversion still keeps
            // its element, so this layout holds.
            SyntheticFinger &f = out[size_t(m) * size_t(impressions) + size_t(k - 1)];
            f.master = int(m);
            f.impression = k;
            fpsdk::Sample sample;
            const fpsdk::RawSample raw(placed(FingerprintSynthesizer::impression(master, seed, k), int(m), k), 500);
            if (processor.convert(raw, sample) == fpsdk::Status::Ok)
                extractor.extract(sample, fpsdk::FeatureExtractor::Verification, f.tmpl);
            // The matching form is built while one thread alone holds the template, before
            // syntheticTail() shares it between threads.
            if (!f.tmpl.isEmpty())
                f.tmpl.cylinders();
        }
    });
    return out;
}

SyntheticTail syntheticTail(const std::vector<SyntheticFinger> &fingers, const std::vector<const fpsdk::Template *> &others,
                            const std::vector<double> &thresholds, int threads)
{
    SyntheticTail tail;
    tail.thresholds = thresholds;
    tail.atOrAbove.assign(thresholds.size(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    const fpsdk::Verifier verifier;
    // The score table below takes n * n floats: 3000 templates need 36 MB.
    const long n = long(fingers.size());
    std::mutex lock;
    // Every pair of different masters once, the earlier template registered; the scores are kept
    // for the kiosk's attempts below.
    std::vector<float> scores(size_t(n) * size_t(n), 0.0f);
    onThreads(threads, n, [&](long i) {
        // Counts for one row of the table, gathered without locking and added to the shared totals
        // once at the end.
        SyntheticTail part;
        part.atOrAbove.assign(thresholds.size(), 0);
        const SyntheticFinger &a = fingers[size_t(i)];
        for (long j = i + 1; j < n; ++j) {
            const SyntheticFinger &b = fingers[size_t(j)];
            if (b.master == a.master)
                continue;
            const double s = verifier.compare(a.tmpl, b.tmpl).score;
            // Written to both cells so that either template can be looked up as the probe. Only
            // the worker of the smaller index writes a pair, so threads never meet in a cell.
            scores[size_t(i) * size_t(n) + size_t(j)] = scores[size_t(j) * size_t(n) + size_t(i)] = float(s);
            ++part.comparisons;
            for (size_t t = 0; t < thresholds.size(); ++t)
                part.atOrAbove[t] += s >= thresholds[t];
            if (s > part.highest)
                part.highest = s, part.highestA = a.master * 100 + a.impression, part.highestB = b.master * 100 + b.impression;
        }
        for (const fpsdk::Template *o : others) {
            // Both orders are compared and the higher score counts, as a single comparison.
            const double s = std::max(verifier.compare(*o, a.tmpl).score, verifier.compare(a.tmpl, *o).score);
            ++part.crossComparisons;
            part.crossHighest = std::max(part.crossHighest, s);
            part.crossAtThreshold += s >= fpsdk::Verifier::threshold();
        }
        const std::lock_guard<std::mutex> guard(lock);
        tail.comparisons += part.comparisons;
        for (size_t t = 0; t < thresholds.size(); ++t)
            tail.atOrAbove[t] += part.atOrAbove[t];
        // On equal scores the pair merged first stays, so the pair named can depend on which
        // thread finishes first.
        if (part.highest > tail.highest)
            tail.highest = part.highest, tail.highestA = part.highestA, tail.highestB = part.highestB;
        tail.crossComparisons += part.crossComparisons;
        tail.crossHighest = std::max(tail.crossHighest, part.crossHighest);
        tail.crossAtThreshold += part.crossAtThreshold;
    });
    // The kiosk: every template placed once against each other master's first three rows,
    // accepted when any of them matches.
    constexpr int kRows = 3;
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) {
            // Impression 1 marks where a finger's rows begin, so j stands for a whole finger. With
            // 10 masters of 3 impressions, 30 probes meet 9 other fingers each: 270 attempts.
            if (fingers[size_t(j)].master == fingers[size_t(i)].master || fingers[size_t(j)].impression != 1)
                continue;
            float best = 0;
            // Stops after three rows, at the end of the list or at the next master, so masters
            // with fewer impressions use the rows they have.
            for (long r = j; r < n && r < j + kRows && fingers[size_t(r)].master == fingers[size_t(j)].master; ++r)
                best = std::max(best, scores[size_t(i) * size_t(n) + size_t(r)]);
            ++tail.attempts;
            tail.attemptsAccepted += best >= fpsdk::Verifier::threshold();
            tail.highestAttempt = std::max(tail.highestAttempt, double(best));
        }
    tail.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return tail;
}

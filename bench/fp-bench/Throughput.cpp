#include "fp-bench/Throughput.h"

#include "fingerprint/sdk/Verifier.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

Throughput compareThroughput(const std::vector<const fpsdk::Template *> &templates, int threads)
{
    Throughput result;
    result.threads = std::max(1, threads);
    const size_t n = templates.size();
    if (n < 2)
        return result;
    // Matching forms are built before the clock starts (and before threads share them).
    for (const fpsdk::Template *t : templates)
        t->cylinders();
    const fpsdk::Verifier verifier;
    std::atomic<double> sink{0}; // the scores' sum, so that no comparison is optimised away
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < result.threads; ++w)
        workers.emplace_back([&, w] {
            double sum = 0;
            // Rows dealt out in turn: row i holds n - i - 1 pairs, so each thread gets long and short ones.
            for (size_t i = size_t(w); i < n; i += size_t(result.threads))
                for (size_t j = i + 1; j < n; ++j)
                    sum += verifier.compare(*templates[i], *templates[j]).score;
            sink.fetch_add(sum);
        });
    for (std::thread &t : workers)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.perSecond = seconds > 0 ? double(n * (n - 1) / 2) / seconds : 0;
    return result;
}

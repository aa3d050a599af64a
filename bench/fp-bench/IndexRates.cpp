/*
 * Registers rows in a candidate index, then asks it for each probe's candidates and counts how
 * often the probe's own finger is near enough to the front. Several rows may share a finger, so
 * shares are taken of distinct fingers, not rows.
 */
#include "fp-bench/IndexRates.h"

#include "fingerprint/sdk/CandidateIndex.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

IndexRates indexRates(const std::vector<IndexRow> &registered, const std::vector<IndexRow> &probes, const std::vector<double> &penetrations)
{
    IndexRates r;
    fpsdk::CandidateIndex index;
    std::set<int> fingers;
    for (const IndexRow &row : registered) {
        index.add(row.finger, *row.minutiae);
        fingers.insert(row.finger);
    }
    r.fingers = int(fingers.size());
    r.bytesPerRow = registered.empty() ? 0 : double(index.bytes()) / double(registered.size());
    int most = 0;
    for (double p : penetrations) {
        r.penetration.push_back(p);
        // Rounded up and at least one: 30 fingers at 0.066 give 1.98, so 2 candidates.
        r.candidates.push_back(std::max(1, int(std::ceil(p * r.fingers))));
        most = std::max(most, r.candidates.back());
    }
    std::vector<long> hits(penetrations.size(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    for (const IndexRow &probe : probes) {
        // A finger that was not registered cannot be found, so its probe is left out of the rates.
        if (!fingers.count(probe.finger))
            continue;
        ++r.probes;
        // One query for the largest count serves the smaller ones too, by the finger's position in
        // the list.
        const std::vector<int> found = index.candidates(*probe.minutiae, most);
        const auto at = std::find(found.begin(), found.end(), probe.finger);
        for (size_t k = 0; k < penetrations.size(); ++k)
            hits[k] += at != found.end() && at - found.begin() < r.candidates[k];
    }
    r.queryMs = r.probes ? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / r.probes : 0;
    for (long h : hits)
        r.hitRate.push_back(r.probes ? double(h) / r.probes : 0);
    return r;
}

/*
 * Replays registration and placing of fingers on the loaded sets, once for each number of
 * registered impressions. Items are first grouped into fingers, with stored rows on one side and
 * probes on the other; then the probes are tried against the fingers and counted as genuine,
 * same-set or other-set attempts. The items' own templates must be filled in beforehand.
 */
#include "fp-bench/KioskProtocol.h"

#include "fingerprint/sdk/Verifier.h"

#include <algorithm>

namespace {

struct Finger {
    size_t set;
    int finger;
    std::vector<fpsdk::Template> rows;                // registered, through their record bytes
    // These point into the sets' items, which must stay in place while the fingers are in use.
    std::vector<const fpsdk::Template *> probes;      // the later impressions, as extracted
};

} // namespace

std::vector<KioskFigures> kioskProtocol(std::vector<BenchSet> &sets)
{
    const fpsdk::Verifier verifier;
    const double threshold = fpsdk::Verifier::threshold();
    std::vector<KioskFigures> all;
    for (int rows : {1, 2, 3}) {
        std::vector<Finger> fingers;
        for (size_t s = 0; s < sets.size(); ++s)
            for (const BenchItem &item : sets[s].items()) {
                // The finger number alone is not enough: finger 1 of two sets is two different
                // fingers.
                auto it = std::find_if(fingers.begin(), fingers.end(),
                                       [&](const Finger &f) { return f.set == s && f.finger == item.finger; });
                if (it == fingers.end()) {
                    fingers.push_back({s, item.finger, {}, {}});
                    // push_back may have moved the vector, so the iterator is taken again.
                    it = fingers.end() - 1;
                }
                // With rows = 2, impressions 1 and 2 register and 3 onwards are probes. An empty
                // template is still kept as a probe, so that it counts as an attempt.
                if (item.impression > rows)
                    it->probes.push_back(&item.ours);
                else if (!item.ours.isEmpty()) {
                    fpsdk::Template stored;
                    if (stored.importBytes(item.ours.exportBytes()) == fpsdk::Status::Ok)
                        it->rows.push_back(std::move(stored));
                }
            }
        KioskFigures k;
        k.rows = rows;
        // The highest score of a probe against a finger's rows, stopping at the first match.
        auto attempt = [&](const fpsdk::Template &probe, const Finger &registered) {
            double best = 0;
            for (const fpsdk::Template &row : registered.rows) {
                best = std::max(best, verifier.compare(row, probe).score);
                if (best >= threshold)
                    break;
            }
            return best;
        };
        for (const Finger &registered : fingers)
            for (const Finger &other : fingers)
                for (const fpsdk::Template *probe : other.probes) {
                    const double score = attempt(*probe, registered);
                    const bool accepted = score >= threshold;
                    // Both loops walk the same vector, so equal addresses mean the same finger.
                    if (&other == &registered) {
                        ++k.genuineAttempts;
                        k.rejected += !accepted;
                    } else if (other.set == registered.set) {
                        ++k.withinAttempts;
                        k.withinAccepted += accepted;
                        k.maxImpostor = std::max(k.maxImpostor, score);
                    } else {
                        ++k.acrossAttempts;
                        k.acrossAccepted += accepted;
                        k.maxImpostor = std::max(k.maxImpostor, score);
                    }
                }
        all.push_back(k);
    }
    return all;
}

#pragma once

#include "fingerprint/sdk/Minutia.h"

#include <vector>

// How well the search's first stage (fpsdk::CandidateIndex) narrows the registered fingers: for
// each probe, whether its own finger is among the candidates (the hit rate) when a given share
// of the registered fingers is let through (the penetration rate).
struct IndexRow {
    int finger = 0;
    const fpsdk::MinutiaeSet *minutiae = nullptr;
};
struct IndexRates {
    int fingers = 0;
    int probes = 0;
    std::vector<int> candidates; // per penetration: how many fingers were let through
    std::vector<double> penetration;
    std::vector<double> hitRate;
    double queryMs = 0;     // mean time of one probe's candidates
    double bytesPerRow = 0; // the index's memory per registered row
};
IndexRates indexRates(const std::vector<IndexRow> &registered, const std::vector<IndexRow> &probes, const std::vector<double> &penetrations);

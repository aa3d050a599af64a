#pragma once

#include "fingerprint/sdk/Template.h"

#include <vector>

// Comparisons a second of the whole machine: every pair of the given templates compared once,
// the pairs dealt out to `threads` threads. A server matching one probe against many registered
// fingers spreads them the same way.
struct Throughput {
    double perSecond = 0;
    int threads = 0;
};
Throughput compareThroughput(const std::vector<const fpsdk::Template *> &templates, int threads);

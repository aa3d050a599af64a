#pragma once

#include "fp-bench/BenchSet.h"

#include <vector>

// The kiosk's use of registered fingers: a finger registered with its first `rows` impressions
// (one stored row each, read back from its record bytes as the kiosk reads them), every later
// impression placed as a probe and compared with the rows in turn, the first score at the
// threshold accepting it. Impostor attempts are the probes of every other finger, of the same
// set and of the other sets, against all the rows of a finger.
struct KioskFigures {
    int rows = 0;
    long genuineAttempts = 0;
    long rejected = 0;
    long withinAttempts = 0;
    long withinAccepted = 0;
    long acrossAttempts = 0;
    long acrossAccepted = 0;
    double maxImpostor = 0; // highest score of an impostor attempt over all its rows
};

// Figures for registrations of 1, 1-2 and 1-3 impressions. Failed extractions register no row
// and, as probes, are rejected.
std::vector<KioskFigures> kioskProtocol(std::vector<BenchSet> &sets);

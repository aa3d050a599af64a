#pragma once

#include "fingerprint/sdk/Template.h"

#include <cstdint>
#include <vector>

// Impostor statistics on synthetic fingers: the shared sets hold 30 fingers, too few to say
// anything about one false match in a million comparisons. Masters of a mix of ridge periods
// (6 to 12 px), every pattern the generator draws, and impressions of every contact size (a
// third of them cut to a small sensor's window) are compared with every impression of every
// other master.
struct SyntheticTail {
    long comparisons = 0;
    std::vector<double> thresholds;
    std::vector<long> atOrAbove; // per threshold
    double highest = 0;
    int highestA = 0; // the highest pair's templates (master * 100 + impression)
    int highestB = 0;
    // The kiosk: each master registered with its first three impressions as rows, every impression
    // of every other master placed once against them, accepted when any row matches (from the
    // scores above, whichever template was registered there).
    long attempts = 0;
    long attemptsAccepted = 0;
    double highestAttempt = 0;
    // Against other templates (the shared sets'), each synthetic impression once.
    long crossComparisons = 0;
    double crossHighest = 0;
    long crossAtThreshold = 0;
    double seconds = 0;
};

struct SyntheticFinger {
    int master = 0;
    int impression = 0;
    fpsdk::Template tmpl;
};

// Makes `masters` masters (seeds from `firstSeed`) with `impressions` impressions each, on
// `threads` threads.
std::vector<SyntheticFinger> makeSyntheticFingers(int masters, int impressions, std::uint64_t firstSeed, int threads);

SyntheticTail syntheticTail(const std::vector<SyntheticFinger> &fingers, const std::vector<const fpsdk::Template *> &others,
                            const std::vector<double> &thresholds, int threads);

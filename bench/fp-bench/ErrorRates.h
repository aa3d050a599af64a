#pragma once

#include <vector>

// Error rates of a score distribution: higher scores mean "same finger".
struct ErrorRates {
    double eer = 0;       // equal error rate
    double fnmrAt1 = 0;   // FNMR where FMR <= 1 %
    double fnmrAt01 = 0;  // FNMR where FMR <= 0.1 %
    double fnmrAtZero = 0; // FNMR where no impostor matches
    double maxImpostor = 0;

    static ErrorRates compute(std::vector<double> genuine, std::vector<double> impostor);
    // FMR and FNMR at a fixed threshold (match when score >= threshold).
    static void at(const std::vector<double> &genuine, const std::vector<double> &impostor, double threshold,
                   double &fmr, double &fnmr);
};

/*
 * Turns genuine and impostor scores into error rates. at() counts the errors at one threshold;
 * compute() calls it for each distinct score and keeps the best figures. If either list is empty,
 * compute() returns all zeros.
 */
#include "fp-bench/ErrorRates.h"

#include <algorithm>
#include <cmath>

void ErrorRates::at(const std::vector<double> &genuine, const std::vector<double> &impostor, double t,
                    double &fmr, double &fnmr)
{
    const auto fm = std::count_if(impostor.begin(), impostor.end(), [t](double s) { return s >= t; });
    const auto fnm = std::count_if(genuine.begin(), genuine.end(), [t](double s) { return s < t; });
    fmr = impostor.empty() ? 0 : double(fm) / double(impostor.size());
    fnmr = genuine.empty() ? 0 : double(fnm) / double(genuine.size());
}

ErrorRates ErrorRates::compute(std::vector<double> genuine, std::vector<double> impostor)
{
    ErrorRates r;
    if (genuine.empty() || impostor.empty())
        return r;
    std::vector<double> thresholds = genuine;
    thresholds.insert(thresholds.end(), impostor.begin(), impostor.end());
    std::sort(thresholds.begin(), thresholds.end());
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
    // One step above the highest score nothing matches, so a point with FMR 0 is there even when
    // an impostor scores highest.
    thresholds.push_back(thresholds.back() + 1e-9);
    double bestGap = 2;
    r.fnmrAt1 = r.fnmrAt01 = r.fnmrAtZero = 1;
    for (double t : thresholds) {
        double fmr, fnmr;
        at(genuine, impostor, t, fmr, fnmr);
        // Genuine 0.4, 0.8 and impostor 0.2, 0.5 meet at threshold 0.5: both rates are 1/2, so the
        // EER is 0.5.
        if (std::fabs(fmr - fnmr) < bestGap) {
            bestGap = std::fabs(fmr - fnmr);
            r.eer = (fmr + fnmr) / 2;
        }
        if (fmr <= 0.01)
            r.fnmrAt1 = std::min(r.fnmrAt1, fnmr);
        if (fmr <= 0.001)
            r.fnmrAt01 = std::min(r.fnmrAt01, fnmr);
        if (fmr == 0)
            r.fnmrAtZero = std::min(r.fnmrAtZero, fnmr);
    }
    r.maxImpostor = *std::max_element(impostor.begin(), impostor.end());
    return r;
}

// fp-input-bench [--skip-slow]: converts and extracts each hostile picture once and prints one
// line per picture: its status and the wall and thread CPU time of conversion + extraction.
// The aim is under 1 s of one core for any picture the engine accepts, and a quick refusal
// for the rest. --skip-slow leaves out the 4000 x 4000 pictures.
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Status.h"
#include "fp-synth/FingerprintSynthesizer.h"
#include "fp-synth/HostilePictures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// Reads the CPU clock of the calling thread only, so work a callee hands to other threads would
// not show in it. Only the difference of two readings means anything.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Case {
    std::string name;
    int side;
    std::function<fpsdk::GreyImage()> make;
};

} // namespace

int main(int argc, char **argv)
{
    const bool skipSlow = argc > 1 && std::strcmp(argv[1], "--skip-slow") == 0;
    using fpsynth::HostilePictures;
    // Must outlive the cases, because the framed_finger makers capture it by reference and run in
    // the second loop.
    const fpsdk::GreyImage finger = fpsynth::FingerprintSynthesizer::impression(201, 1);
    std::vector<Case> cases;
    // The makers take side by value, since they run after this loop has ended. Storing makers
    // instead of pictures means a picture exists only while its own case is measured.
    for (int side : {4000, 2000, 1000}) {
        cases.push_back({"noise", side, [side] { return HostilePictures::noise(side, side, 7); }});
        cases.push_back({"photo", side, [side] { return HostilePictures::photo(side, side, 7); }});
        cases.push_back({"blank", side, [side] { return HostilePictures::blank(side, side, 200); }});
        cases.push_back({"rings", side, [side] { return HostilePictures::rings(side, side); }});
        cases.push_back({"framed_finger", side, [side, &finger] { return HostilePictures::framed(finger, side, side); }});
    }
    double worstAccepted = 0;
    for (const Case &c : cases) {
        if (skipSlow && c.side > 2000)
            continue;
        // Built before either clock is read, so the cost of making the picture is not counted.
        const fpsdk::RawSample raw(c.make(), 500);
        const auto w0 = std::chrono::steady_clock::now();
        // The wall clock starts first and is read last, so its interval encloses the CPU one.
        const double c0 = threadSeconds();
        fpsdk::Sample sample;
        fpsdk::Status status = fpsdk::RawSampleProcessor().convert(raw, sample);
        // Stays "convert" when the conversion refuses, which tells the reader which step gave the
        // printed status.
        const char *stage = "convert";
        fpsdk::Template out;
        if (status == fpsdk::Status::Ok) {
            status = fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Verification, out);
            stage = "extract";
        }
        const double cpu = threadSeconds() - c0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        std::printf("%-14s %4dx%-4d status=%-2d (%s) minutiae=%-3d wall_ms=%.0f cpu_ms=%.0f\n", c.name.c_str(), c.side, c.side,
                    int(status), stage, int(out.minutiae().minutiae.size()), wall * 1000, cpu * 1000);
        // Lets each result appear at once even through a pipe, so finished lines survive if a
        // later picture hangs or crashes.
        std::fflush(stdout);
        // TooFewMinutiae counts as accepted, so that picture's cost still enters the worst case.
        if (status == fpsdk::Status::Ok || status == fpsdk::Status::TooFewMinutiae)
            worstAccepted = std::max(worstAccepted, cpu);
    }
    std::printf("input: worst_cpu_ms=%.0f (pictures the conversion accepted)\n", worstAccepted * 1000);
    return 0;
}

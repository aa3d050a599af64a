// Times the clock's two drawing paths on a 200 × 200 clock: the redraw that runs on every
// mouse move while a button is held (time from the point, clear to the kept face, hands,
// caption) and the face rebuild (labels and dot rings). Prints median and 95th percentile.
#include "controls/clock/stClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

struct Figures
{
    double medianMs;
    double p95Ms;
};

Figures measure(int rounds, const std::function<void(int)> &step)
{
    std::vector<qint64> times;
    times.reserve(rounds);
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        step(i);
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return {double(times[times.size() / 2]) / 1e6, double(times[times.size() * 95 / 100]) / 1e6};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    stClock clock;
    clock.resize(200, 200);
    clock.show();
    clock.setClockTime(QStringLiteral("10:08:30"));
    clock.setMinuteLabels(true);

    for (int hand : {0, 1, 2}) {
        clock.setViewHand(hand);
        // A drag around the face, alternating between the hour and the minute hand's reach.
        const Figures drag = measure(5000, [&](int i) {
            const double angle = i * 0.037;
            const double distance = i % 2 ? 40 : 85;
            clock.SetTimeFromPoint(float(100 + distance * std::cos(angle)), float(100 + distance * std::sin(angle)));
            clock.DrawClock();
        });
        out << "redraw during drag, ViewHand " << hand << ": median " << Qt::fixed << qSetRealNumberPrecision(4)
            << drag.medianMs << " ms, 95th percentile " << drag.p95Ms << " ms (target: median under 0.5 ms)\n";
    }
    for (int face : {0, 1}) {
        clock.setViewClock(face);
        const Figures rebuild = measure(500, [&](int) { clock.DrawFace(); });
        out << "face rebuild, ViewClock " << face << ", both label rings: median " << rebuild.medianMs
            << " ms, 95th percentile " << rebuild.p95Ms << " ms (target: under 5 ms)\n";
    }
    return 0;
}

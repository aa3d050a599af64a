#pragma once

#include <QList>

#include <algorithm>

// Median, 95th and 99th percentiles and worst of a set of times (ms).
struct Figures
{
    double median;
    double p95;
    double p99;
    double worst;
};

inline Figures figuresOf(QList<double> ms)
{
    if (ms.isEmpty())
        return {0, 0, 0, 0};
    std::sort(ms.begin(), ms.end());
    auto at = [&](int percent) { return ms.at(qMin<qsizetype>(ms.size() - 1, ms.size() * percent / 100)); };
    return {ms.at(ms.size() / 2), at(95), at(99), ms.last()};
}

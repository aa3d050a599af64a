#pragma once

#include "fingerprint/sdk/Template.h"

#include <QString>

#include <vector>

// One sample set: its impressions, our templates and the third-party records beside them.
struct BenchItem {
    int finger = 0;
    int impression = 0;
    QString png;
    QString iso;
    fpsdk::Template ours;     // empty when extraction failed
    fpsdk::Template imported; // empty when there is no record or it failed to load
    double extractMs = 0;
    double libfprintMs = -1;
};

struct BenchScores {
    std::vector<double> genuine;
    std::vector<double> impostor;
    std::vector<std::pair<int, int>> genuinePairs; // item indices of each score
    std::vector<std::pair<int, int>> impostorPairs;
    double seconds = 0; // time spent comparing
};

class BenchSet
{
public:
    // Reads FINGER_IMPRESSION.png names; false when the folder holds none.
    bool load(const QString &dir);
    const QString &name() const { return m_name; }
    std::vector<BenchItem> &items() { return m_items; }

    // Every same-finger pair once and every different-finger pair once.
    BenchScores score(bool imported) const;

private:
    QString m_name;
    std::vector<BenchItem> m_items;
};

/*
 * Gathers a folder's numbered PNG impressions with the .iso records beside them, and scores the
 * pairs among them. load() fills in numbers and paths only; the caller puts the templates in
 * through items() before score() compares either our own or the imported ones. The pair indices in
 * the scores refer to the order load() sorted.
 */
#include "fp-bench/BenchSet.h"

#include "fingerprint/sdk/Verifier.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

bool BenchSet::load(const QString &dir)
{
    QDir d(dir);
    // A path ending in a slash has an empty file name, so it is cleaned first: "sets/a/" gives
    // "a".
    m_name = QFileInfo(dir).fileName().isEmpty() ? QFileInfo(QDir::cleanPath(dir)).fileName() : QFileInfo(dir).fileName();
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)_(\\d+)\\.png$"));
    for (const QString &f : d.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const auto m = pattern.match(f);
        if (!m.hasMatch())
            continue;
        BenchItem item;
        item.finger = m.captured(1).toInt();
        item.impression = m.captured(2).toInt();
        item.png = d.filePath(f);
        const QString iso = d.filePath(f.chopped(4) + QStringLiteral(".iso"));
        if (QFileInfo::exists(iso))
            item.iso = iso;
        m_items.push_back(item);
    }
    // The listing is by name, which puts 10_1 before 2_1; sorting by the numbers puts finger 2
    // first.
    std::sort(m_items.begin(), m_items.end(), [](const BenchItem &a, const BenchItem &b) {
        return a.finger != b.finger ? a.finger < b.finger : a.impression < b.impression;
    });
    return !m_items.empty();
}

BenchScores BenchSet::score(bool imported) const
{
    BenchScores s;
    const fpsdk::Verifier verifier;
    // Matching forms are built once per template, outside the timed loop.
    for (const BenchItem &item : m_items)
        (imported ? item.imported : item.ours).cylinders();
    const auto start = std::chrono::steady_clock::now();
    // Starting j after i takes a pair once: 4 items give 6 scores.
    for (size_t i = 0; i < m_items.size(); ++i)
        for (size_t j = i + 1; j < m_items.size(); ++j) {
            const auto &a = imported ? m_items[i].imported : m_items[i].ours;
            const auto &b = imported ? m_items[j].imported : m_items[j].ours;
            const double score = verifier.compare(a, b).score;
            const bool same = m_items[i].finger == m_items[j].finger;
            (same ? s.genuine : s.impostor).push_back(score);
            (same ? s.genuinePairs : s.impostorPairs).emplace_back(int(i), int(j));
        }
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s;
}

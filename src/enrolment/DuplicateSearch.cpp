#include "enrolment/DuplicateSearch.h"

#include "fingerprint/sdk/Verifier.h"

namespace enrolment {

double DuplicateSearch::threshold()
{
    return fpsdk::Verifier::threshold() * kStricterThanKiosk;
}

DuplicateSearch::DuplicateSearch(const QList<PayrollAdministration::RegisteredImpression> &registered)
{
    // The rows come ordered by employee and finger; a finger's rows are one entry.
    for (const PayrollAdministration::RegisteredImpression &row : registered) {
        fpsdk::Template stored;
        if (!fpsdk::isOk(stored.importBytes(row.record)) || stored.isEmpty())
            continue;
        if (m_registered.empty() || m_registered.back().empNum != row.empNum || m_registered.back().finger != row.finger)
            m_registered.push_back(Entry{row.empNum, row.finger, {}});
        m_registered.back().rows.push_back(std::move(stored));
    }
    // The first round's side is prepared now, not after the last impression.
    for (const Entry &entry : m_registered)
        entry.rows.front().cylinders();
}

DuplicateSearch::Found DuplicateSearch::find(const QList<fpsdk::Template> &impressions, const QString &empNum) const
{
    Found best;
    m_lastShortlisted = 0;
    if (impressions.isEmpty())
        return best;
    const fpsdk::Verifier verifier;
    const double wanted = threshold();
    const double shortlist = fpsdk::Verifier::threshold() * kShortlistShare;
    const fpsdk::Template *fullest = &impressions.first();
    for (const fpsdk::Template &impression : impressions)
        if (impression.minutiae().minutiae.size() > fullest->minutiae().minutiae.size())
            fullest = &impression;
    for (const Entry &entry : m_registered) {
        if (entry.empNum == empNum)
            continue;
        double score = verifier.compare(entry.rows.front(), *fullest).score;
        if (score < shortlist)
            continue;
        ++m_lastShortlisted;
        for (const fpsdk::Template &row : entry.rows)
            for (const fpsdk::Template &impression : impressions)
                score = std::max(score, verifier.compare(row, impression).score);
        if (score >= wanted && score > best.score)
            best = Found{true, entry.empNum, entry.finger, score};
    }
    return best;
}

} // namespace enrolment

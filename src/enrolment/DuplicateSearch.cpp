#include "enrolment/DuplicateSearch.h"

#include "fingerprint/sdk/Verifier.h"

namespace enrolment {

double DuplicateSearch::threshold()
{
    return fpsdk::Verifier::threshold() * kStricterThanKiosk;
}

DuplicateSearch::DuplicateSearch(const QList<PayrollAdministration::RegisteredImpression> &registered)
{
    m_registered.reserve(std::size_t(registered.size()));
    for (const PayrollAdministration::RegisteredImpression &row : registered) {
        fpsdk::Template stored;
        if (!fpsdk::isOk(stored.importBytes(row.record)) || stored.isEmpty())
            continue;
        stored.cylinders(); // prepared now, not after the last impression
        m_registered.push_back(Entry{row.empNum, row.finger, std::move(stored)});
    }
}

DuplicateSearch::Found DuplicateSearch::find(const QList<fpsdk::Template> &impressions, const QString &empNum) const
{
    const fpsdk::Verifier verifier;
    const double wanted = threshold();
    Found best;
    for (const Entry &entry : m_registered) {
        if (entry.empNum == empNum)
            continue;
        for (const fpsdk::Template &impression : impressions) {
            const double score = verifier.compare(entry.fingerTemplate, impression).score;
            if (score >= wanted && score > best.score)
                best = Found{true, entry.empNum, entry.finger, score};
        }
    }
    return best;
}

} // namespace enrolment

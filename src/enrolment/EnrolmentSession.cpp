/*
 * Builds up a set of mutually agreeing impressions of one finger, one offer() at a time. An
 * impression passes the quality verdict, then a comparison with the kept ones, and is appended
 * before searchDuplicate() looks for it among other employees' fingers and, if need be, takes it
 * out again. The kept set, the run of disagreements and the duplicate found last from call to
 * call, so the order of offers matters. Once a duplicate is refused, every later offer gets that
 * same answer.
 */
#include "enrolment/EnrolmentSession.h"

#include "fingerprint/sdk/Verifier.h"

#include <algorithm>
#include <tuple>

namespace enrolment {

// At least 1, because isComplete() would otherwise be true with nothing kept.
EnrolmentSession::EnrolmentSession(int wanted) : m_wanted(std::max(1, wanted)) {}

void EnrolmentSession::watchDuplicates(const DuplicateSearch *search, const QString &empNum, bool allowed)
{
    m_search = search;
    m_empNum = empNum;
    m_duplicateAllowed = allowed;
}

EnrolmentSession::Outcome EnrolmentSession::offer(const Impression &impression)
{
    // Both describe the latest offer only, so they are reset before the first return.
    m_reason.clear();
    m_droppedEarlier = false;
    if (isRefusedAsDuplicate()) {
        m_reason = DuplicateSearch::describe(m_duplicate);
        return Outcome::Duplicate;
    }
    // Leaves m_disagreements as it was: an unusable impression between two disagreeing ones does
    // not break their run.
    if (!impression.accepted || impression.fingerTemplate.isEmpty()) {
        m_reason = impression.reason.isEmpty() ? QStringLiteral("unusable impression: place the finger again") : impression.reason;
        return Outcome::Refused;
    }
    const fpsdk::Verifier verifier;
    QList<double> scores; // the new impression against each kept one
    QList<int> disagreeing;
    for (const Impression &earlier : std::as_const(m_kept)) {
        const fpsdk::Verifier::Result result = verifier.compare(earlier.fingerTemplate, impression.fingerTemplate);
        // The score is appended after this test, so scores.size() is still the index of the
        // current impression in m_kept.
        if (!result.match)
            disagreeing << int(scores.size());
        scores << result.score;
    }
    if (!disagreeing.isEmpty()) {
        // One earlier impression alone against the new one: the two are weighed, and the one
        // that agrees less with the rest (or, with nothing else to go by, the weaker) goes. A
        // new impression that disagrees with two or more is itself the odd one out.
        bool dropEarlier = false;
        if (disagreeing.size() == 1) {
            const int odd = disagreeing.first();
            const Impression &earlier = m_kept.at(odd);
            double earlierAgreement = 0, newAgreement = 0;
            // Both sums leave out the disputed pair itself. With one kept impression both stay 0
            // and the quality decides, then the minutiae: an earlier quality of 40 against a new
            // 70 drops the earlier one, while a full tie keeps it.
            for (int i = 0; i < m_kept.size(); ++i) {
                if (i == odd)
                    continue;
                earlierAgreement += verifier.compare(m_kept.at(i).fingerTemplate, earlier.fingerTemplate).score;
                newAgreement += scores.at(i);
            }
            dropEarlier = std::tuple(earlierAgreement, earlier.quality, earlier.minutiae)
                          < std::tuple(newAgreement, impression.quality, impression.minutiae);
        }
        if (!dropEarlier) {
            // Two disagreements in a row only ask again; the third makes the new impression the
            // sole kept one.
            if (++m_disagreements >= kDisagreementsBeforeRestart) {
                m_disagreements = 0;
                m_kept.clear();
                m_kept << impression;
                m_reason = QStringLiteral("the impressions did not agree: starting again from this one");
                return searchDuplicate(impression) ? Outcome::StartedAgain : Outcome::Duplicate;
            }
            m_reason = QStringLiteral("not the same finger as before: place the same finger again");
            return Outcome::Disagrees;
        }
        // All the other kept impressions matched the new one, so removing this one keeps the whole
        // set in agreement.
        m_kept.removeAt(disagreeing.first());
        m_droppedEarlier = true;
        m_reason = QStringLiteral("an earlier, weaker impression did not agree with this one and was dropped: "
                                  "place the same finger again");
    }
    m_disagreements = 0;
    m_kept << impression;
    return searchDuplicate(impression) ? Outcome::Accepted : Outcome::Duplicate;
}

bool EnrolmentSession::searchDuplicate(const Impression &impression)
{
    // The first duplicate found stays: when duplicates are allowed, later impressions are not
    // searched and cannot overwrite it.
    if (!m_search || m_duplicate.found)
        return true;
    m_duplicate = m_search->find({impression.fingerTemplate}, m_empNum);
    if (!isRefusedAsDuplicate())
        return true;
    // Relies on offer() having appended this impression just before the call.
    m_kept.removeLast(); // not taken: the finger cannot be registered
    m_reason = DuplicateSearch::describe(m_duplicate);
    return false;
}

QList<fpsdk::Template> EnrolmentSession::templates() const
{
    QList<fpsdk::Template> all;
    for (const Impression &impression : m_kept)
        all << impression.fingerTemplate;
    return all;
}

QList<QByteArray> EnrolmentSession::records() const
{
    QList<QByteArray> all;
    for (const Impression &impression : m_kept)
        all << impression.fingerTemplate.exportBytes();
    return all;
}

} // namespace enrolment

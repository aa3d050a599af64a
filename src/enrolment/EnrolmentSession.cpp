#include "enrolment/EnrolmentSession.h"

#include "fingerprint/sdk/Verifier.h"

#include <algorithm>

namespace enrolment {

EnrolmentSession::EnrolmentSession(int wanted) : m_wanted(std::max(1, wanted)) {}

EnrolmentSession::Outcome EnrolmentSession::offer(const Impression &impression)
{
    m_reason.clear();
    if (!impression.accepted || impression.fingerTemplate.isEmpty()) {
        m_reason = impression.reason.isEmpty() ? QStringLiteral("unusable impression: place the finger again") : impression.reason;
        return Outcome::Refused;
    }
    const fpsdk::Verifier verifier;
    for (const Impression &earlier : std::as_const(m_kept)) {
        if (!verifier.compare(earlier.fingerTemplate, impression.fingerTemplate).match) {
            if (++m_disagreements >= kDisagreementsBeforeRestart) {
                m_disagreements = 0;
                m_kept.clear();
                m_kept << impression;
                m_reason = QStringLiteral("the impressions did not agree: starting again from this one");
                return Outcome::StartedAgain;
            }
            m_reason = QStringLiteral("not the same finger as before: place the same finger again");
            return Outcome::Disagrees;
        }
    }
    m_disagreements = 0;
    m_kept << impression;
    return Outcome::Accepted;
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

#pragma once

#include "enrolment/ImpressionCheck.h"

#include <QList>

namespace enrolment {

// The impressions of one finger being registered: each offered impression is judged, and kept
// only when it is good and agrees with every impression kept before (a match at the kiosk's own
// threshold). Holds no reader and no database.
class EnrolmentSession
{
public:
    enum class Outcome { Accepted, Refused, Disagrees, StartedAgain };

    // wanted: how many impressions make the finger (at least 1).
    explicit EnrolmentSession(int wanted = 3);

    // Judges one impression; Refused and Disagrees give the reason in lastReason().
    // StartedAgain: too many impressions in a row disagreed, so the kept ones were dropped.
    Outcome offer(const Impression &impression);

    int wanted() const { return m_wanted; }
    int kept() const { return int(m_kept.size()); }
    bool isComplete() const { return kept() >= m_wanted; }
    const QString &lastReason() const { return m_reason; }
    const QList<Impression> &impressions() const { return m_kept; }
    QList<fpsdk::Template> templates() const;
    QList<QByteArray> records() const;

    // After this many disagreeing impressions in a row the first kept one is taken to be the odd
    // one out and the registration begins again.
    static constexpr int kDisagreementsBeforeRestart = 3;

private:
    int m_wanted;
    int m_disagreements = 0;
    QList<Impression> m_kept;
    QString m_reason;
};

} // namespace enrolment

#pragma once

#include "enrolment/DuplicateSearch.h"
#include "enrolment/ImpressionCheck.h"

#include <QList>

namespace enrolment {

// The impressions of one finger being registered: each offered impression is judged, and kept
// only when it is good and agrees with the impressions kept before (a match at the kiosk's own
// threshold). The kept impressions always agree with each other. When a new one disagrees with
// a single kept one, the two are weighed: the weaker of them is the one asked for again, so a
// partial first impression does not turn away the better ones after it. With a duplicate search
// watching, each kept impression is searched at once among the other employees' fingers, and a
// finger registered to someone else ends the session before the next impression is asked for.
// Holds no reader and no database.
class EnrolmentSession
{
public:
    enum class Outcome { Accepted, Refused, Disagrees, StartedAgain, Duplicate };

    // wanted: how many impressions make the finger (at least 1).
    explicit EnrolmentSession(int wanted = 3);

    // Searches each impression kept from now on among the registered fingers of employees other
    // than empNum; search must outlive the session. With allowed, a duplicate found is only noted
    // (duplicate()) and the session goes on. Never fails.
    void watchDuplicates(const DuplicateSearch *search, const QString &empNum, bool allowed);

    // Judges one impression; Refused, Disagrees and Duplicate give the reason in lastReason().
    // Accepted: the impression is kept; droppedEarlier() tells whether a weaker earlier impression
    // that disagreed with it was dropped for it (the count of kept impressions is then unchanged).
    // StartedAgain: too many impressions in a row disagreed, so the kept ones were dropped.
    // Duplicate: the finger is registered to another employee; the session takes no more.
    Outcome offer(const Impression &impression);

    int wanted() const { return m_wanted; }
    int kept() const { return int(m_kept.size()); }
    bool isComplete() const { return kept() >= m_wanted && !isRefusedAsDuplicate(); }
    bool droppedEarlier() const { return m_droppedEarlier; }
    // The finger registered to another employee that a kept impression matched (found false when none).
    const DuplicateSearch::Found &duplicate() const { return m_duplicate; }
    bool isRefusedAsDuplicate() const { return m_duplicate.found && !m_duplicateAllowed; }
    const QString &lastReason() const { return m_reason; }
    const QList<Impression> &impressions() const { return m_kept; }
    QList<fpsdk::Template> templates() const;
    QList<QByteArray> records() const;

    // After this many disagreeing impressions in a row the kept ones are taken to be the odd ones
    // out and the registration begins again.
    static constexpr int kDisagreementsBeforeRestart = 3;

private:
    // Searches a newly kept impression; false when the session must end on a duplicate.
    bool searchDuplicate(const Impression &impression);

    int m_wanted;
    int m_disagreements = 0;
    bool m_droppedEarlier = false;
    QList<Impression> m_kept;
    QString m_reason;
    const DuplicateSearch *m_search = nullptr;
    QString m_empNum;
    bool m_duplicateAllowed = false;
    DuplicateSearch::Found m_duplicate;
};

} // namespace enrolment

#pragma once

#include "database/PayrollAdministration.h"
#include "fingerprint/sdk/Template.h"

#include <QList>
#include <vector>

namespace enrolment {

// Finds a finger already registered to another employee: one person would then punch for two.
// The registered impressions are read once, before the new finger is placed. The search runs in
// two rounds so that a company of thousands takes well under a second: the new finger's fullest
// impression against the first stored impression of every registered finger, and only the fingers
// that come anywhere near (kShortlistShare of the kiosk's threshold) compared in full, every new
// impression against every stored one. Both the preparation and the search share the fingers
// among the machine's cores.
class DuplicateSearch
{
public:
    struct Found
    {
        bool found = false;
        QString empNum;
        int finger = 0;
        double score = 0;
    };

    // Prepares the registered impressions; a record that cannot be read is left out (it
    // cannot match at the kiosk either). Never fails.
    explicit DuplicateSearch(const QList<PayrollAdministration::RegisteredImpression> &registered);

    // The best-scoring registered finger of an employee other than empNum that one of the new
    // impressions matches at threshold(); found is false when there is none. Never fails.
    Found find(const QList<fpsdk::Template> &impressions, const QString &empNum) const;

    // "this finger is already registered to employee N".
    static QString describe(const Found &duplicate);

    // Registered fingers (not rows) held.
    int size() const { return int(m_registered.size()); }
    // How many fingers the last search compared in full (for the benchmark).
    int lastShortlisted() const { return m_lastShortlisted; }

    // Stricter than the kiosk's: a duplicate is refused only when the same finger is plain,
    // not on the chance agreement the kiosk's threshold still lets through now and then. Other
    // fingers of the real sample sets score at most 0.27, so 0.374 keeps a margin of 0.1 above them.
    static double threshold();
    static constexpr double kStricterThanKiosk = 1.1;
    // The first round's bar, as a share of the kiosk's threshold. One impression against one
    // compares what the two happen to share: the same finger's lowest first-round score on the
    // real sample sets is 0.13 (a faint, creased finger), while 5 % of other fingers reach 0.12.
    static constexpr double kShortlistShare = 0.35;

private:
    struct Entry
    {
        QString empNum;
        int finger = 0;
        std::vector<fpsdk::Template> rows;
    };
    std::vector<Entry> m_registered;
    mutable int m_lastShortlisted = 0;
};

} // namespace enrolment

#include "enrolment/DuplicateSearch.h"

#include "fingerprint/sdk/Verifier.h"

#include <algorithm>
#include <thread>

namespace enrolment {

namespace {

// Fewer items than this a thread are not worth a thread of their own.
constexpr std::size_t kLeastPerThread = 256;

// How many contiguous parts count items are shared in: one per core, each worth a thread.
std::size_t partsFor(std::size_t count)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(count / kLeastPerThread, 1, cores);
}

// Runs work(part, begin, end) over [0, count) in partsFor(count) contiguous parts, one thread
// each, and returns when every part is done.
template <typename Work>
void acrossCores(std::size_t count, const Work &work)
{
    const std::size_t parts = partsFor(count);
    const std::size_t step = (count + parts - 1) / parts;
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back([&work, part, step, count] {
            work(part, std::min(count, part * step), std::min(count, (part + 1) * step));
        });
    work(0, 0, std::min(count, step));
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace

double DuplicateSearch::threshold()
{
    return fpsdk::Verifier::threshold() * kStricterThanKiosk;
}

QString DuplicateSearch::describe(const Found &duplicate)
{
    return QStringLiteral("this finger is already registered to employee %1").arg(duplicate.empNum);
}

DuplicateSearch::DuplicateSearch(const QList<PayrollAdministration::RegisteredImpression> &registered)
{
    // The rows come ordered by employee and finger; a finger's rows are one entry.
    std::vector<Entry> entries;
    std::vector<std::vector<const QByteArray *>> records;
    for (const PayrollAdministration::RegisteredImpression &row : registered) {
        if (entries.empty() || entries.back().empNum != row.empNum || entries.back().finger != row.finger) {
            entries.push_back(Entry{row.empNum, row.finger, {}});
            records.emplace_back();
        }
        records.back().push_back(&row.record);
    }
    // Reading the records and preparing the first round's side (each finger's first row) is most
    // of the work before the first impression: every core takes a share of the fingers.
    acrossCores(entries.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            for (const QByteArray *record : records[i]) {
                fpsdk::Template stored;
                if (fpsdk::isOk(stored.importBytes(*record)) && !stored.isEmpty())
                    entries[i].rows.push_back(std::move(stored));
            }
            if (!entries[i].rows.empty())
                entries[i].rows.front().cylinders();
        }
    });
    // A record that cannot be read is left out; a finger with none left goes with it.
    for (Entry &entry : entries)
        if (!entry.rows.empty())
            m_registered.push_back(std::move(entry));
}

DuplicateSearch::Found DuplicateSearch::find(const QList<fpsdk::Template> &impressions, const QString &empNum) const
{
    m_lastShortlisted = 0;
    if (impressions.isEmpty())
        return {};
    const double wanted = threshold();
    const double shortlist = fpsdk::Verifier::threshold() * kShortlistShare;
    const fpsdk::Template *fullest = &impressions.first();
    for (const fpsdk::Template &impression : impressions) {
        // Prepared here, once: the cores below only read the new impressions.
        impression.cylinders();
        if (impression.minutiae().minutiae.size() > fullest->minutiae().minutiae.size())
            fullest = &impression;
    }
    struct Share
    {
        Found best;
        int shortlisted = 0;
    };
    std::vector<Share> shares(partsFor(m_registered.size()));
    acrossCores(m_registered.size(), [&](std::size_t part, std::size_t begin, std::size_t end) {
        const fpsdk::Verifier verifier;
        Share &share = shares[part];
        for (std::size_t i = begin; i < end; ++i) {
            const Entry &entry = m_registered[i];
            if (entry.empNum == empNum)
                continue;
            double score = verifier.compare(entry.rows.front(), *fullest).score;
            if (score < shortlist)
                continue;
            ++share.shortlisted;
            for (const fpsdk::Template &row : entry.rows)
                for (const fpsdk::Template &impression : impressions)
                    score = std::max(score, verifier.compare(row, impression).score);
            if (score >= wanted && score > share.best.score)
                share.best = Found{true, entry.empNum, entry.finger, score};
        }
    });
    // Parts in the fingers' order: on equal scores the earlier finger is named, as one core would.
    Found best;
    for (const Share &share : shares) {
        m_lastShortlisted += share.shortlisted;
        if (share.best.found && share.best.score > best.score)
            best = share.best;
    }
    return best;
}

} // namespace enrolment

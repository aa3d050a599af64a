#pragma once

#include "fingerprint/sdk/Minutia.h"

#include <cstdint>
#include <vector>

namespace fpsdk {

// A first stage for searching many registered rows: each row is reduced to the shapes its
// minutiae form with their nearest neighbours (distance and the three angles between the two
// directions and the line joining them, coarsely binned), held in one inverted list per shape.
// A probe's shapes vote for the rows that share them; only the rows with the most votes go on
// to the full comparison. A shape survives turning and moving the finger; binning makes it
// survive the skin's stretch and the extractor's angle errors, a probe looking also into the
// neighbouring bin wherever its value lies near a bin's edge. A row costs its shapes' row numbers
// (4 bytes each, about 150-250 a row), nothing of the matcher's prepared form.
class CandidateIndex
{
public:
    // Adds a row under `id` (several rows may share an id: one finger's impressions). Rows
    // are added in any order at any time; a row without two minutiae adds nothing. Never fails.
    void add(int id, const MinutiaeSet &row);

    // The ids of the rows sharing most shapes with `probe`, at most `count` distinct ids, best
    // first (an id ranks by its best row). Never fails.
    std::vector<int> candidates(const MinutiaeSet &probe, int count) const;

    int rows() const { return int(m_rowIds.size()); }
    // Memory held, in bytes (for the benchmarks).
    std::size_t bytes() const;

    static constexpr int kNeighbours = 8;

private:
    std::vector<std::vector<std::uint32_t>> m_lists; // per shape: the rows holding it
    std::vector<int> m_rowIds;
    std::vector<std::uint16_t> m_rowShapes; // shapes per row, for the votes' normalisation
};

} // namespace fpsdk

#pragma once

#include "fingerprint/sdk/Minutia.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fpsdk {

// Matching form of a minutiae set: every minutia described by the arrangement of its
// neighbours in its own frame (a cylinder of 16 x 16 cells by 6 direction sections, one bit per
// cell), so that two fingers can be compared without first aligning them.
class CylinderSet
{
public:
    static constexpr int kCells = 16;    // cells per side
    static constexpr int kWords = kCells * kCells / 64; // 64-bit words per plane
    static constexpr int kSections = 6;  // direction sections
    static constexpr double kRadius = 70.0;

    // A cell is set only where it is valid.
    struct Cylinder {
        alignas(64) std::array<std::uint64_t, kSections * kWords> bits{}; // one plane per direction section
        alignas(32) std::array<std::uint64_t, kWords> valid{}; // cells inside the finger
        // The sections added cell by cell, as binary digits (count = ones + 2 twos + 4 fours),
        // two planes to a 512-bit block for counting: ones then twos, valid then fours, and
        // fours then valid.
        alignas(64) std::array<std::uint64_t, 2 * kWords> onesTwos{};
        alignas(64) std::array<std::uint64_t, 2 * kWords> validFours{};
        alignas(64) std::array<std::uint64_t, 2 * kWords> foursValid{};
        int validCount = 0;
        std::uint16_t setCount = 0;
    };
    struct Point {
        float x;
        float y;
        float angle;
        float cosA; // unit direction, for quick angle tests
        float sinA;
    };

    // Builds the cylinders at 500 dpi (coordinates are rescaled from the set's resolution).
    // Never fails; minutiae with too few neighbours get no cylinder.
    static CylinderSet build(const MinutiaeSet &set);

    // Cells within the cylinder's disc; a valid cell is one of them.
    static int discCells();

    const std::vector<Cylinder> &cylinders() const { return m_cylinders; }
    // The fewest valid cells of a cylinder (0 without cylinders).
    int minValidCount() const { return m_minValidCount; }
    const std::vector<Point> &points() const { return m_points; }
    // Ridge period around each of points() in pixels at 500 dpi; 0 where the record had none.
    const std::vector<float> &periods() const { return m_periods; }
    // The kind of each of points() (MinutiaType, as a number).
    const std::vector<std::uint8_t> &types() const { return m_types; }
    int minutiaCount() const { return m_minutiae; }
    // Ridge flow samples around each of points() (Minutia::flow), padded with unknown ones to
    // kFlowStride bytes; empty when the record had none.
    static constexpr int kFlowStride = 64;
    bool hasFlow() const { return !m_flow.empty(); }
    const std::uint8_t *flow(int i) const { return m_flow.data() + std::size_t(i) * kFlowStride; }
    // Which of those samples are known, one bit each (sample k is bit k).
    std::uint64_t flowKnown(int i) const { return m_flowKnown[std::size_t(i)]; }

    // The same minutiae column by column, for comparing many at once: each array holds
    // points().size() values and is padded with zeros to a whole number of blocks of 16.
    struct Columns {
        std::vector<float> x, y, cosA, sinA;
        std::vector<int> validCount;
    };
    const Columns &columns() const { return m_columns; }

private:
    std::vector<Cylinder> m_cylinders; // only minutiae with a valid cylinder
    std::vector<Point> m_points;       // matching minutiae positions and angles
    std::vector<float> m_periods;
    std::vector<std::uint8_t> m_types;
    std::vector<std::uint8_t> m_flow;
    std::vector<std::uint64_t> m_flowKnown;
    Columns m_columns;
    int m_minutiae = 0;
    int m_minValidCount = 0;
};

} // namespace fpsdk

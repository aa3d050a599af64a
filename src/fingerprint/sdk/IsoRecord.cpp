#include "fingerprint/sdk/IsoRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace fpsdk {

namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kViewHeaderSize = 4;
constexpr std::size_t kMinutiaSize = 6;
// Extended data block of our own (type codes from 0x0100 on are the vendors'): one byte a
// minutia, its ridge period in tenths of a pixel. Readers that do not know it skip it.
constexpr unsigned kPeriodBlock = 0x4452;
// A second block of our own: each minutia's ridge flow samples as Minutia::flow holds them, two to
// a byte (the first in the high half), 15 for an unknown one.
constexpr unsigned kFlowBlock = 0x4453;
constexpr int kMinPeriod = 30; // 3 px: no finger's ridges lie closer at 500 dpi
constexpr int kMaxPeriod = 200;

class Reader
{
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool has(std::size_t n) const { return m_pos <= m_size && m_size - m_pos >= n; }
    std::uint8_t u8() { return m_data[m_pos++]; }
    std::uint16_t u16()
    {
        const std::uint16_t v = std::uint16_t(m_data[m_pos] << 8 | m_data[m_pos + 1]);
        m_pos += 2;
        return v;
    }
    std::uint32_t u32()
    {
        const std::uint32_t v = std::uint32_t(m_data[m_pos]) << 24 | std::uint32_t(m_data[m_pos + 1]) << 16
            | std::uint32_t(m_data[m_pos + 2]) << 8 | std::uint32_t(m_data[m_pos + 3]);
        m_pos += 4;
        return v;
    }
    void skip(std::size_t n) { m_pos += n; }
    std::size_t pos() const { return m_pos; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

void put16(std::vector<std::uint8_t> &out, unsigned v)
{
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

} // namespace

int IsoRecord::angleToIso(double angle)
{
    const double turns = -angle / (2.0 * std::numbers::pi);
    int units = int(std::lround(turns * 256.0)) % 256;
    return units < 0 ? units + 256 : units;
}

double IsoRecord::angleFromIso(int units)
{
    double a = -double(units) * 2.0 * std::numbers::pi / 256.0;
    if (a < 0)
        a += 2.0 * std::numbers::pi;
    return a;
}

Status IsoRecord::read(const std::uint8_t *data, std::size_t size, MinutiaeSet &out)
{
    static const std::uint8_t magic[8] = {'F', 'M', 'R', 0, ' ', '2', '0', 0};
    if (data == nullptr || size == 0)
        return Status::RecordBadHeader;
    if (!std::equal(data, data + std::min<std::size_t>(size, 8), magic))
        return Status::RecordBadHeader;
    if (size < kHeaderSize)
        return Status::RecordTruncated;

    Reader r(data, size);
    r.skip(8);
    const std::uint32_t declared = r.u32();
    if (declared > size)
        return Status::RecordTruncated;
    if (declared < size || declared < kHeaderSize)
        return Status::RecordInconsistent;

    MinutiaeSet set;
    r.skip(2); // capture equipment certification and type
    set.width = r.u16();
    set.height = r.u16();
    set.xResolution = r.u16();
    set.yResolution = r.u16();
    const int views = r.u8();
    r.skip(1); // reserved
    if (set.width == 0 || set.height == 0 || set.xResolution == 0 || set.yResolution == 0 || views == 0)
        return Status::RecordInconsistent;

    // From here the declared length equals the data's: a field pointing past the end is an
    // inconsistency, not a truncation.
    for (int view = 0; view < views; ++view) {
        if (!r.has(kViewHeaderSize))
            return Status::RecordInconsistent;
        const int position = r.u8();
        const int viewAndImpression = r.u8();
        const int quality = r.u8();
        const int count = r.u8();
        if (position > 10 || (viewAndImpression & 0x0f) > 9 || quality > 100)
            return Status::RecordInconsistent;
        if (!r.has(count * kMinutiaSize))
            return Status::RecordInconsistent;
        std::vector<Minutia> minutiae;
        if (view == 0)
            minutiae.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const std::uint16_t typeAndX = r.u16();
            const std::uint16_t y = r.u16() & 0x3fff;
            const int angle = r.u8();
            const int mq = r.u8();
            const int type = typeAndX >> 14;
            const int x = typeAndX & 0x3fff;
            if (type == 3 || mq > 100)
                return Status::RecordInconsistent;
            if (x >= set.width || y >= set.height)
                return Status::RecordOutOfImage;
            if (view == 0)
                minutiae.push_back({x, int(y), angleFromIso(angle), MinutiaType(type), mq});
        }
        if (!r.has(2))
            return Status::RecordInconsistent;
        const std::size_t extended = r.u16();
        if (!r.has(extended))
            return Status::RecordInconsistent;
        // Extended data: blocks of type (2), length (2, including these 4 bytes) and data.
        std::size_t left = extended;
        while (left > 0) {
            if (left < 4)
                return Status::RecordInconsistent;
            const int blockType = r.u16();
            const std::size_t blockLength = r.u16();
            if (blockLength < 4 || blockLength > left)
                return Status::RecordInconsistent;
            // Our ridge periods: taken only when the block fits the view's minutiae and every
            // value is a period a finger can have; anything else is skipped like other blocks.
            std::vector<int> periods;
            if (blockType == kPeriodBlock && blockLength == 4 + std::size_t(count)) {
                for (int i = 0; i < count; ++i)
                    periods.push_back(r.u8());
                if (std::all_of(periods.begin(), periods.end(), [](int p) { return p >= kMinPeriod && p <= kMaxPeriod; }))
                    for (std::size_t i = 0; i < minutiae.size(); ++i)
                        minutiae[i].period = periods[i];
            } else if (blockType == kFlowBlock && blockLength == 4 + std::size_t(count) * kFlowBytes) {
                // Every nibble is a level or unknown: nothing here can be out of range.
                for (int i = 0; i < count; ++i) {
                    std::array<std::uint8_t, kFlowBytes> flow;
                    for (auto &b : flow)
                        b = r.u8();
                    if (std::size_t(i) < minutiae.size())
                        minutiae[size_t(i)].flow = flow;
                }
            } else
                r.skip(blockLength - 4);
            left -= blockLength;
        }
        if (view == 0) {
            set.fingerPosition = position;
            set.fingerQuality = quality;
            set.minutiae = std::move(minutiae);
        }
    }
    if (r.pos() != size)
        return Status::RecordInconsistent;
    out = std::move(set);
    return Status::Ok;
}

std::vector<std::uint8_t> IsoRecord::write(const MinutiaeSet &set)
{
    const std::size_t count = std::min<std::size_t>(set.minutiae.size(), 255);
    // The ridge periods go into a block of their own when every minutia has one.
    const bool periods = count > 0
        && std::all_of(set.minutiae.begin(), set.minutiae.begin() + long(count),
                       [](const Minutia &m) { return m.period >= kMinPeriod && m.period <= kMaxPeriod; });
    const bool hasFlow = std::any_of(set.minutiae.begin(), set.minutiae.begin() + long(count), [](const Minutia &m) { return m.hasFlow(); });
    const std::size_t extended = (periods ? 4 + count : 0) + (hasFlow ? 4 + count * kFlowBytes : 0);
    const std::size_t total = kHeaderSize + kViewHeaderSize + count * kMinutiaSize + 2 + extended;
    std::vector<std::uint8_t> out;
    out.reserve(total);
    for (const char c : {'F', 'M', 'R', '\0', ' ', '2', '0', '\0'})
        out.push_back(std::uint8_t(c));
    put16(out, unsigned(total >> 16));
    put16(out, unsigned(total & 0xffff));
    put16(out, 0);
    // Image sizes are 16-bit fields; only minutia coordinates are limited to 14 bits.
    const int width = std::clamp(set.width, 1, 0xffff), height = std::clamp(set.height, 1, 0xffff);
    put16(out, unsigned(width));
    put16(out, unsigned(height));
    put16(out, unsigned(std::clamp(set.xResolution, 1, 0xffff)));
    put16(out, unsigned(std::clamp(set.yResolution, 1, 0xffff)));
    out.push_back(1); // one finger view
    out.push_back(0);
    out.push_back(std::uint8_t(std::clamp(set.fingerPosition, 0, 10)));
    out.push_back(0); // view 0, live-scan plain impression
    out.push_back(std::uint8_t(std::clamp(set.fingerQuality, 0, 100)));
    out.push_back(std::uint8_t(count));
    for (std::size_t i = 0; i < count; ++i) {
        const Minutia &m = set.minutiae[i];
        const unsigned x = unsigned(std::clamp(m.x, 0, std::min(width - 1, 0x3fff)));
        const unsigned y = unsigned(std::clamp(m.y, 0, std::min(height - 1, 0x3fff)));
        put16(out, unsigned(int(m.type) & 3) << 14 | x);
        put16(out, y);
        out.push_back(std::uint8_t(angleToIso(m.angle)));
        out.push_back(std::uint8_t(std::clamp(m.quality, 0, 100)));
    }
    put16(out, unsigned(extended));
    if (periods) {
        put16(out, kPeriodBlock);
        put16(out, unsigned(4 + count));
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(std::uint8_t(set.minutiae[i].period));
    }
    if (hasFlow) {
        put16(out, kFlowBlock);
        put16(out, unsigned(4 + count * kFlowBytes));
        for (std::size_t i = 0; i < count; ++i)
            out.insert(out.end(), set.minutiae[i].flow.begin(), set.minutiae[i].flow.end());
    }
    return out;
}

} // namespace fpsdk

/*
 * Checks that fingerprint records are read into minutiae, refused with the right status when
 * damaged, and written so that they read back the same. Most of the damage is done to one valid
 * 42-byte record at fixed offsets, so a change to handMadeRecord moves the positions that later
 * tests rely on. Sets built in code go through IsoRecord::write and back through IsoRecord::read,
 * with the byte count checked against the sum of the parts. Template::importBytes is used where a
 * kept or empty template matters, and for the records on disk.
 */
#include "fingerprint/sdk/SampleSets.h"

#include "fingerprint/sdk/IsoRecord.h"
#include "fingerprint/sdk/Template.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace fpsdk;

namespace {

// A file that cannot be opened gives no bytes, which shows up as a failed import in the calling
// test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A valid record with two minutiae in a 100 x 80 image, built by hand.
std::vector<std::uint8_t> handMadeRecord()
{
    // Counted from 0, the total length is at 8 to 11, the image size at 14 to 17, the resolution
    // at 18 to 21, the number of views at 22, the finger position at 24 and the minutia count at
    // 27. The minutiae start at 28 and 34, and the length of the extended data is at 40. In a
    // minutia the top two bits of the first byte are the type, and the other six belong to x. The
    // sum is 24 + 4 + 2 * 6 + 2 = 42.
    return {'F', 'M', 'R', 0, ' ', '2', '0', 0,
            0, 0, 0, 42,             // total length
            0, 0,                    // equipment
            0, 100, 0, 80,           // image size
            0, 197, 0, 197,          // resolution
            1, 0,                    // one view, reserved
            3, 0, 60, 2,             // position, view, quality, 2 minutiae
            0x40, 10, 0, 20, 64, 50, // ending at (10, 20)
            0x80, 99, 0, 79, 0, 90,  // bifurcation at (99, 79)
            0, 0};                   // no extended data
}

} // namespace

TEST(IsoRecord, ReadsEveryThirdPartyRecordOfTheSampleSets)
{
    REQUIRE_SAMPLE_SETS(dir);
    int records = 0;
    for (const char *set : {"fvc2002-db1b", "fvc2002-db3b", "fvc2004-db2b"}) {
        const QDir d(QDir(dir).filePath(QLatin1String(set)));
        for (const QString &name : d.entryList({QStringLiteral("*.iso")})) {
            Template t;
            ASSERT_EQ(t.importBytes(readFile(d.filePath(name))), Status::Ok) << qPrintable(name);
            EXPECT_GE(t.minutiae().minutiae.size(), 5u) << qPrintable(name);
            // The unit is pixels per centimetre: 500 dpi / 2.54 is 196.85, rounded to 197.
            EXPECT_EQ(t.minutiae().xResolution, 197);
            ++records;
        }
    }
    // A missing or empty folder would let the loop pass without reading anything. The total
    // catches that.
    EXPECT_EQ(records, 240);
}

TEST(IsoRecord, RejectsTheTruncatedRecords)
{
    REQUIRE_SAMPLE_SETS(dir);
    const QDir d(QDir(dir).filePath(QStringLiteral("invalid-iso")));
    const QStringList names = d.entryList({QStringLiteral("*.iso")});
    // Guards against an empty folder, with which the loop below would check nothing.
    ASSERT_EQ(names.size(), 3);
    for (const QString &name : names) {
        Template t;
        EXPECT_EQ(t.importBytes(readFile(d.filePath(name))), Status::RecordTruncated) << qPrintable(name);
        EXPECT_TRUE(t.isEmpty());
    }
}

TEST(IsoRecord, ReadsAHandMadeRecordFieldByField)
{
    const auto bytes = handMadeRecord();
    MinutiaeSet set;
    ASSERT_EQ(IsoRecord::read(bytes.data(), bytes.size(), set), Status::Ok);
    EXPECT_EQ(set.width, 100);
    EXPECT_EQ(set.height, 80);
    EXPECT_EQ(set.fingerPosition, 3);
    EXPECT_EQ(set.fingerQuality, 60);
    ASSERT_EQ(set.minutiae.size(), 2u);
    EXPECT_EQ(set.minutiae[0].type, MinutiaType::RidgeEnding);
    EXPECT_EQ(set.minutiae[0].x, 10);
    EXPECT_EQ(set.minutiae[0].y, 20);
    // 64 units are a quarter turn counter-clockwise on screen: pointing up, (0, -1).
    EXPECT_NEAR(std::cos(set.minutiae[0].angle), 0.0, 1e-9);
    // Comparing cosine and sine accepts -pi/2 and 3 pi/2 alike. The sine is negative because y
    // grows downwards in the image.
    EXPECT_NEAR(std::sin(set.minutiae[0].angle), -1.0, 1e-9);
    EXPECT_EQ(set.minutiae[0].quality, 50);
    EXPECT_EQ(set.minutiae[1].type, MinutiaType::Bifurcation);
    // (99, 79) is the last pixel of a 100 x 80 image, so the largest allowed coordinates are
    // covered.
    EXPECT_EQ(set.minutiae[1].x, 99);
    EXPECT_EQ(set.minutiae[1].y, 79);
}

// One way to spoil the valid record. fault becomes part of the test's name, so it must be unique
// and made of letters and digits; damage edits the bytes in place; expected is the status the
// import must give.
struct BadRecord {
    const char *fault;
    std::function<void(std::vector<std::uint8_t> &)> damage;
    Status expected;
};

class IsoRecordDamage : public ::testing::TestWithParam<BadRecord> {};

TEST_P(IsoRecordDamage, GivesAStatusAndLeavesTheTemplateAsItWas)
{
    auto bytes = handMadeRecord();
    GetParam().damage(bytes);
    Template t;
    const auto original = handMadeRecord();
    // The good record is loaded first, so the two minutiae found at the end prove that the failed
    // import did not touch the template.
    ASSERT_EQ(t.importBytes(original.data(), original.size()), Status::Ok);
    EXPECT_EQ(t.importBytes(bytes.data(), bytes.size()), GetParam().expected);
    EXPECT_EQ(t.minutiae().minutiae.size(), 2u);
}

// The position and value are captured by copy, because the returned function runs long after this
// call has ended. The index is not checked and must lie within the 42 bytes.
auto setByte(size_t at, std::uint8_t v)
{
    return [at, v](std::vector<std::uint8_t> &b) { b[at] = v; };
}

// Adds bytes at the end and raises the total length by lengthDelta, so that the length field can
// stay right and the extra bytes themselves are the fault: 42 + 3 = 45. Just the lowest length
// byte is changed, so the sum must stay below 256.
auto appendBytes(std::vector<std::uint8_t> extra, int lengthDelta)
{
    return [extra, lengthDelta](std::vector<std::uint8_t> &b) {
        b.insert(b.end(), extra.begin(), extra.end());
        b[11] = std::uint8_t(b[11] + lengthDelta);
    };
}

// The status depends on what is wrong. A stated length of 43 for 42 bytes is truncated, while 41
// is inconsistent. Byte 35 is the low part of the second minutia's x, and 100 is one past the last
// column of a 100 px image. An extended block's length includes its own 4-byte header, so 2 is too
// short and 9 runs past the 4 bytes present. The last function turns the fault into the test's
// name.
INSTANTIATE_TEST_SUITE_P(
    Faults, IsoRecordDamage,
    ::testing::Values(
        BadRecord{"EmptyInput", [](auto &b) { b.clear(); }, Status::RecordBadHeader},
        BadRecord{"NotARecord", [](auto &b) { b.assign(42, 'x'); }, Status::RecordBadHeader},
        BadRecord{"WrongMagic", setByte(0, 'X'), Status::RecordBadHeader},
        BadRecord{"WrongVersion", setByte(5, '3'), Status::RecordBadHeader},
        BadRecord{"OnlyTheMagic", [](auto &b) { b.resize(6); }, Status::RecordTruncated},
        BadRecord{"CutInTheHeader", [](auto &b) { b.resize(20); }, Status::RecordTruncated},
        BadRecord{"CutInAMinutia", [](auto &b) { b.resize(35); }, Status::RecordTruncated},
        BadRecord{"LengthLongerThanData", setByte(11, 43), Status::RecordTruncated},
        BadRecord{"LengthShorterThanData", setByte(11, 41), Status::RecordInconsistent},
        BadRecord{"HugeLength", setByte(8, 0xff), Status::RecordTruncated},
        BadRecord{"MoreMinutiaeThanBytes", setByte(27, 200), Status::RecordInconsistent},
        BadRecord{"FewerMinutiaeThanBytes", setByte(27, 1), Status::RecordInconsistent},
        BadRecord{"NoFingerView", setByte(22, 0), Status::RecordInconsistent},
        BadRecord{"TwoViewsButOne", setByte(22, 2), Status::RecordInconsistent},
        BadRecord{"ZeroImageWidth", setByte(15, 0), Status::RecordInconsistent},
        BadRecord{"ZeroResolution", setByte(19, 0), Status::RecordInconsistent},
        BadRecord{"XOutsideTheImage", setByte(35, 100), Status::RecordOutOfImage},
        BadRecord{"YOutsideTheImage", setByte(37, 80), Status::RecordOutOfImage},
        BadRecord{"ReservedMinutiaType", setByte(28, 0xc0), Status::RecordInconsistent},
        BadRecord{"QualityOver100", setByte(33, 101), Status::RecordInconsistent},
        BadRecord{"FingerPositionOver10", setByte(24, 11), Status::RecordInconsistent},
        BadRecord{"TrailingGarbage", appendBytes({1, 2, 3}, 3), Status::RecordInconsistent},
        BadRecord{"ExtendedBlockTooShort", [](auto &b) { b[41] = 4; b.insert(b.end(), {0, 1, 0, 2}); b[11] += 4; },
                  Status::RecordInconsistent},
        BadRecord{"ExtendedBlockPastTheEnd", [](auto &b) { b[41] = 4; b.insert(b.end(), {0, 1, 0, 9}); b[11] += 4; },
                  Status::RecordInconsistent},
        BadRecord{"ExtendedDataPastTheEnd", setByte(41, 8), Status::RecordInconsistent}),
    [](const auto &testInfo) { return std::string(testInfo.param.fault); });

TEST(IsoRecord, AcceptsWellFormedExtendedData)
{
    auto bytes = handMadeRecord();
    // Six bytes of extended data hold one block: two bytes of type, two of length, two of content.
    // The block's length of 6 counts its header too, and the total grows from 42 to 48.
    bytes[41] = 6;
    bytes.insert(bytes.end(), {0, 1, 0, 6, 0xaa, 0xbb});
    bytes[11] += 6;
    MinutiaeSet set;
    EXPECT_EQ(IsoRecord::read(bytes.data(), bytes.size(), set), Status::Ok);
}

TEST(IsoRecord, WrittenRecordsReadBackWithTheirMinutiae)
{
    MinutiaeSet set;
    set.width = 388;
    set.height = 374;
    // The values stay valid for the 388 x 374 image, with quality from 1 to 100. The angles are
    // whole steps of 1/256 turn, so the one-byte angle field can hold them without loss.
    for (int i = 0; i < 300; ++i) // more than a record can hold: the first 255 are kept
        set.minutiae.push_back({i % 388, (i * 7) % 374, (i % 256) * 2 * std::numbers::pi / 256,
                                i % 2 ? MinutiaType::Bifurcation : MinutiaType::RidgeEnding, 1 + i % 100});
    const auto bytes = IsoRecord::write(set);
    // The minutia count is a single byte, hence 255. The size is 24 + 4 + 1530 + 2 = 1560 bytes.
    EXPECT_EQ(bytes.size(), 24u + 4u + 255u * 6u + 2u);
    MinutiaeSet back;
    ASSERT_EQ(IsoRecord::read(bytes.data(), bytes.size(), back), Status::Ok);
    ASSERT_EQ(back.minutiae.size(), 255u);
    for (size_t i = 0; i < back.minutiae.size(); ++i) {
        EXPECT_EQ(back.minutiae[i].x, set.minutiae[i].x);
        EXPECT_EQ(back.minutiae[i].y, set.minutiae[i].y);
        EXPECT_EQ(back.minutiae[i].type, set.minutiae[i].type);
        EXPECT_EQ(back.minutiae[i].quality, set.minutiae[i].quality);
        // Angles are compared in the record's own units, since the floating-point values may
        // differ slightly after the round trip.
        EXPECT_EQ(IsoRecord::angleToIso(back.minutiae[i].angle), IsoRecord::angleToIso(set.minutiae[i].angle));
    }
}

// Image sizes are 16-bit fields but coordinates only 14-bit: a record of a wide image with a
// minutia at the largest coordinate must survive writing and reading back (found by fuzzing).
TEST(IsoRecord, WideImagesReadBackAfterWriting)
{
    MinutiaeSet set;
    set.width = 20000;
    set.height = 300;
    // 0x3fff is 16383, which fills all 14 bits. The image is 20000 wide, so the point still lies
    // inside it.
    set.minutiae.push_back({0x3fff, 299, 0.0, MinutiaType::Bifurcation, 40});
    const auto bytes = IsoRecord::write(set);
    MinutiaeSet back;
    ASSERT_EQ(IsoRecord::read(bytes.data(), bytes.size(), back), Status::Ok);
    EXPECT_EQ(back.width, 20000);
    ASSERT_EQ(back.minutiae.size(), 1u);
    EXPECT_EQ(back.minutiae[0].x, 0x3fff);
}

namespace {

// Two minutiae with ridge periods of 6.2 and 10.5 px.
MinutiaeSet twoMinutiaeWithPeriods()
{
    // The last value of each minutia is its ridge period in tenths of a pixel: 62 stands for 6.2
    // px.
    MinutiaeSet set;
    set.width = 300;
    set.height = 300;
    set.minutiae.push_back({10, 20, 0.5, MinutiaType::RidgeEnding, 60, 62});
    set.minutiae.push_back({110, 120, 1.5, MinutiaType::Bifurcation, 70, 105});
    return set;
}

} // namespace

// Our records carry each minutia's ridge period in a block of their own, which other readers
// skip; a block that does not fit the minutiae is skipped too, and the record still loads.
TEST(IsoRecord, RidgePeriodsTravelInTheirOwnBlock)
{
    MinutiaeSet set = twoMinutiaeWithPeriods();
    const auto bytes = IsoRecord::write(set);
    // The period block adds a 4-byte header and one byte per minutia, so the record has 48 bytes
    // instead of 42.
    EXPECT_EQ(bytes.size(), 24u + 4u + 2u * 6u + 2u + 4u + 2u);
    MinutiaeSet back;
    ASSERT_EQ(IsoRecord::read(bytes.data(), bytes.size(), back), Status::Ok);
    ASSERT_EQ(back.minutiae.size(), 2u);
    EXPECT_EQ(back.minutiae[0].period, 62);
    EXPECT_EQ(back.minutiae[1].period, 105);

    // The period block is the last thing in this record, so its final byte is the second minutia's
    // period. The change is made on a copy, which leaves bytes intact for the next value.
    auto withPeriod = [&](std::uint8_t value) {
        auto changed = bytes;
        changed[changed.size() - 1] = value;
        return changed;
    };
    for (const std::uint8_t implausible : {std::uint8_t(0), std::uint8_t(255)}) {
        const auto changed = withPeriod(implausible);
        ASSERT_EQ(IsoRecord::read(changed.data(), changed.size(), back), Status::Ok);
        // One bad value drops the whole block: the first minutia's 62 was not touched, yet it
        // reads as 0. back still held 62 and 105 from the earlier read, so the zeros also show
        // that old periods are not kept.
        EXPECT_EQ(back.minutiae[0].period, 0) << "a block with an implausible value is not used";
        EXPECT_EQ(back.minutiae[1].period, 0);
    }
}

// Each minutia's ridge flow samples travel in a second block of our own, two to a byte, unknown
// ones marked; a record whose block does not fit its minutiae still loads, without the flow.
TEST(IsoRecord, RidgeFlowTravelsInItsOwnBlock)
{
    MinutiaeSet set = twoMinutiaeWithPeriods();
    // The two minutiae get different patterns, one counting up and one down, so mixed-up samples
    // would be noticed. In the second one k = 0, 3, 6 and so on are unknown, which puts unknown
    // samples next to known ones.
    for (int k = 0; k < kFlowSamples; ++k) {
        set.minutiae[0].setFlowSample(k, std::uint8_t(k % kFlowLevels));
        set.minutiae[1].setFlowSample(k, k % 3 ? std::uint8_t(kFlowLevels - 1 - k % kFlowLevels) : kFlowUnknown);
    }
    const auto bytes = IsoRecord::write(set);
    const std::size_t flowBytes = 2u * kFlowBytes;
    // The flow block follows the period block and has its own 4-byte header. kFlowBytes is the
    // packed size for one minutia.
    EXPECT_EQ(bytes.size(), 24u + 4u + 2u * 6u + 2u + 4u + 2u + 4u + flowBytes);
    MinutiaeSet back;
    ASSERT_EQ(IsoRecord::read(bytes.data(), bytes.size(), back), Status::Ok);
    ASSERT_EQ(back.minutiae.size(), 2u);
    for (int k = 0; k < kFlowSamples; ++k) {
        EXPECT_EQ(back.minutiae[0].flowSample(k), k % kFlowLevels);
        EXPECT_EQ(back.minutiae[1].flowSample(k), k % 3 ? kFlowLevels - 1 - k % kFlowLevels : kFlowUnknown);
    }
    EXPECT_EQ(back.minutiae[1].period, 105) << "both blocks are read";

    // The flow block one byte short (lengths of the block and of the extended data adjusted).
    auto shortened = bytes;
    shortened.pop_back();
    // Both lengths count the 4-byte block headers. The extended data is the period block of 4 + 2
    // bytes plus the shortened flow block.
    const std::size_t blockLength = 4 + flowBytes - 1, extended = 4 + 2 + blockLength;
    // Offset 40, where the length of the extended data is stored, high byte first.
    const std::size_t at = 24 + 4 + 2 * 6;
    shortened[at] = std::uint8_t(extended >> 8), shortened[at + 1] = std::uint8_t(extended);
    // From 40, skipping the length field (2), the period block (4 + 2) and the flow block's type
    // (2) leads to 50 and 51, the flow block's length.
    shortened[at + 2 + 4 + 2 + 2] = std::uint8_t(blockLength >> 8), shortened[at + 2 + 4 + 2 + 3] = std::uint8_t(blockLength);
    shortened[11] = std::uint8_t(shortened.size());
    // With all three lengths corrected, the record is consistent as a whole. What remains is a
    // flow block that does not fit two minutiae, and that must not fail the read.
    shortened[10] = std::uint8_t(shortened.size() >> 8);
    ASSERT_EQ(IsoRecord::read(shortened.data(), shortened.size(), back), Status::Ok);
    for (const Minutia &m : back.minutiae)
        EXPECT_FALSE(m.hasFlow());
    // Blocks are judged one by one: the period block is still used although the flow block is
    // dropped.
    EXPECT_EQ(back.minutiae[0].period, 62);

    // A set without any known sample writes no block: records of other extractors stay as they were.
    for (Minutia &m : set.minutiae)
        m.flow = Minutia::allUnknown();
    // Back to 48 bytes, the size with the period block alone.
    EXPECT_EQ(IsoRecord::write(set).size(), 24u + 4u + 2u * 6u + 2u + 4u + 2u);
}

/*
 * Tests how property values are stored, first in a PropertyBag alone and then through the JSON
 * form file. The bag keeps keys in order of first writing, leaves out defaults and answers an
 * unfit read with the caller's default plus an error entry. The file format is stricter: a single
 * wrong entry makes the whole text fail with an error that points to the fault. The last test uses
 * real files on disk.
 */
#include "controls/FormFile.h"
#include "controls/PropertyBag.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sides of 4 and 3 would show a swap of width and height, and the half-transparent blue pixels,
// starting at 0,0, show whether alpha survives.
QImage checkerPicture()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgba(0, 0, 255, 128));
    return image;
}

} // namespace

TEST(PropertyBag, EmptyBagAnswersEveryReadWithItsDefault)
{
    const PropertyBag bag;
    QFont font(QStringLiteral("Times New Roman"), 9);
    EXPECT_TRUE(bag.readBool("ShowTime", true));
    EXPECT_EQ(bag.readInt("ViewClock", 7), 7);
    EXPECT_EQ(bag.readString("ClockTime", "00:00:00"), "00:00:00");
    EXPECT_EQ(bag.readFont("FONT", font), font);
    EXPECT_TRUE(bag.readPicture("MICON").isNull());
    EXPECT_EQ(bag.readProperty("X", 3), QVariant(3));
    // A missing key is a normal case and leaves no error; an entry is made when a value is there
    // but has the wrong type.
    EXPECT_TRUE(bag.readErrors().isEmpty());
}

// Writing a value equal to its default removes a key that was stored before, so a bag that is
// written again holds no stale value.
TEST(PropertyBag, WriteWithDefaultLeavesDefaultValuesOutAndKeepsFirstWriteOrder)
{
    PropertyBag bag;
    bag.writeProperty("B", 1);
    bag.writeProperty("A", true, true);   // equal to its default: not stored
    bag.writeProperty("C", 5, 0);
    bag.writeProperty("B", 2);             // overwrite keeps the place
    EXPECT_EQ(bag.keys(), QStringList({"B", "C"}));
    EXPECT_EQ(bag.readInt("B", 0), 2);

    bag.writeProperty("C", 0, 0);          // back to its default: removed again
    EXPECT_EQ(bag.keys(), QStringList({"B"}));

    bag.writeProperty("D", 0);             // no default given: always stored
    EXPECT_EQ(bag.keys(), QStringList({"B", "D"}));
}

TEST(PropertyBag, TypedReadOfAnUnfitValueGivesTheDefaultAndNamesTheKey)
{
    PropertyBag bag;
    bag.writeProperty("ViewHand", QStringLiteral("two"));
    bag.writeProperty("ShowTime", QStringLiteral("yes"));
    bag.writeProperty("FONT", 12);
    EXPECT_EQ(bag.readInt("ViewHand", 0), 0);
    // "yes" is not taken as true; the true here is the default passed in.
    EXPECT_TRUE(bag.readBool("ShowTime", true));
    EXPECT_EQ(bag.readFont("FONT", QFont("Arial")).family(), "Arial");
    // One entry per failed read, in the order of the reads, so ViewHand comes first.
    EXPECT_EQ(bag.readErrors().size(), 3);
    EXPECT_TRUE(bag.readErrors().first().startsWith("ViewHand"));
}

// Writes one value of each kind to JSON and reads it back. Values are compared by typed reads, and
// the keys as a list, so their order has to survive as well.
TEST(PropertyBag, EveryValueTypeSurvivesTheFormFile)
{
    StoredControl control;
    control.name = "TarnixButton1";
    control.className = "TarnixButton";
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    font.setUnderline(true);
    control.properties.writeProperty("BTYPE", 2);
    control.properties.writeProperty("TX", QStringLiteral("&Save \"all\" \u00e9"));
    control.properties.writeProperty("ENAB", false);
    control.properties.writeProperty("FONT", font);
    control.properties.writeProperty("BCOL", -2147483633);
    // The float is widened to double before the addition, which leaves a value with many digits;
    // text with too few digits would not bring it back.
    control.properties.writeProperty("Ratio", 0.1f + 0.2);
    control.properties.writeProperty("Colour", QColor(1, 2, 3));
    control.properties.writeProperty("MICON", QVariant());
    control.properties.writeProperty("Picture1", checkerPicture());

    const FormFileResult back = FormFile::fromJson(FormFile::toJson({control}));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    ASSERT_EQ(back.controls.size(), 1);
    const PropertyBag &bag = back.controls[0].properties;
    EXPECT_EQ(back.controls[0].name, "TarnixButton1");
    EXPECT_EQ(back.controls[0].className, "TarnixButton");
    EXPECT_EQ(bag.keys(), control.properties.keys());
    EXPECT_EQ(bag.readInt("BTYPE", 0), 2);
    EXPECT_EQ(bag.readString("TX", ""), control.properties.readString("TX", ""));
    EXPECT_FALSE(bag.readBool("ENAB", true));
    EXPECT_EQ(bag.readFont("FONT", QFont()), font);
    EXPECT_EQ(bag.readInt("BCOL", 0), -2147483633);
    EXPECT_DOUBLE_EQ(bag.readDouble("Ratio", 0), 0.1f + 0.2);
    EXPECT_EQ(bag.readProperty("Colour").value<QColor>(), QColor(1, 2, 3));
    // A key stored without a value is not the same as a missing key: the read gives the stored
    // empty value, not the default 5.
    EXPECT_FALSE(bag.readProperty("MICON", 5).isValid());
    // A decoded PNG may come back in another pixel format, and QImage's comparison takes the
    // format into account, so it is converted first.
    EXPECT_EQ(bag.readPicture("Picture1").convertToFormat(QImage::Format_ARGB32), checkerPicture());
}

// One faulty text and a part of the message it must bring. The fault also becomes the test's name,
// so it may hold no blanks or punctuation.
struct BadFormFile
{
    const char *fault;
    const char *json;
    const char *errorPart;
};

class FormFileRejects : public testing::TestWithParam<BadFormFile>
{
};

TEST_P(FormFileRejects, TextThatIsNotAFormFile)
{
    const FormFileResult result = FormFile::fromJson(GetParam().json);
    EXPECT_FALSE(result.ok);
    // Nothing read before the fault may be handed out, so a caller can't apply half a form.
    EXPECT_TRUE(result.controls.isEmpty());
    EXPECT_TRUE(result.error.contains(QLatin1String(GetParam().errorPart))) << result.error.toStdString();
}

// Wraps a list of controls in a valid header by joining neighbouring string literals, so the
// argument must itself be a literal. The fault then lies in the list and not in the header.
#define FORM(controls) "{\"format\":\"dtr-controls-form\",\"version\":1,\"controls\":" controls "}"

// The header faults come first, then those in a control, a key, a type and a value. Controls are
// counted from 1 in messages. Types are strict: "1" as text is no int, and neither is 1.5, while
// 4294967296 is 2 to the power of 32 and doesn't fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Faults, FormFileRejects,
    testing::Values(
        BadFormFile{"NotJson", "{\"format\":", "not a JSON document"},
        BadFormFile{"OtherFormat", "{\"format\":\"x\",\"version\":1,\"controls\":[]}", "not a form file"},
        BadFormFile{"NewerVersion", "{\"format\":\"dtr-controls-form\",\"version\":2,\"controls\":[]}", "version 2"},
        BadFormFile{"NoControlList", "{\"format\":\"dtr-controls-form\",\"version\":1}", "no list of controls"},
        BadFormFile{"ControlWithoutName", FORM("[{\"class\":\"stClock\",\"properties\":[]}]"), "control 1 has no name"},
        BadFormFile{"PropertyWithoutKey", FORM("[{\"name\":\"c\",\"properties\":[{\"type\":\"int\",\"value\":1}]}]"), "no key"},
        BadFormFile{"UnknownType", FORM("[{\"name\":\"c\",\"properties\":[{\"key\":\"K\",\"type\":\"date\",\"value\":1}]}]"), "\"K\""},
        BadFormFile{"TextUnderIntType", FORM("[{\"name\":\"c\",\"properties\":[{\"key\":\"K\",\"type\":\"int\",\"value\":\"1\"}]}]"), "\"K\""},
        BadFormFile{"IntBeyond32Bits", FORM("[{\"name\":\"c\",\"properties\":[{\"key\":\"K\",\"type\":\"int\",\"value\":4294967296}]}]"), "32-bit"},
        BadFormFile{"FractionUnderIntType", FORM("[{\"name\":\"c\",\"properties\":[{\"key\":\"K\",\"type\":\"int\",\"value\":1.5}]}]"), "32-bit"},
        BadFormFile{"PictureNotPng", FORM("[{\"name\":\"c\",\"properties\":[{\"key\":\"P\",\"type\":\"picture\",\"value\":\"aGVsbG8=\"}]}]"), "PNG"},
        BadFormFile{"BadColour", FORM("[{\"name\":\"c\",\"properties\":[{\"key\":\"C\",\"type\":\"color\",\"value\":\"#zz\"}]}]"), "colour"}),
    [](const testing::TestParamInfo<BadFormFile> &testInfo) { return std::string(testInfo.param.fault); });

TEST(FormFile, SavesAndLoadsARealFileAndNamesThePathOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("form.json");
    StoredControl clock{"stClock1", "stClock", {}};
    clock.properties.writeProperty("ClockTime", QStringLiteral("12:34:56"));
    QString error;
    ASSERT_TRUE(FormFile::save(path, {clock}, &error)) << error.toStdString();

    const FormFileResult loaded = FormFile::load(path);
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_EQ(loaded.controls, QList<StoredControl>({clock}));

    // Saving doesn't create the missing folder; it fails and names the path, as loading a file
    // that isn't there does below.
    EXPECT_FALSE(FormFile::save(dir.filePath("missing/form.json"), {clock}, &error));
    EXPECT_TRUE(error.contains("missing/form.json"));

    const FormFileResult missing = FormFile::load(dir.filePath("none.json"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains("none.json"));
}

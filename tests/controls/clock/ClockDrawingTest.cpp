/*
 * Checks the clock's drawing by comparing pixels instead of stored reference pictures.
 * ClockFixture supplies the clock; face returns the dial without hands or caption, and frame the
 * finished picture. The tests change one setting at a time and then compare the two pictures,
 * count pixels of one colour or probe single points.
 */
#include "controls/clock/ClockFixture.h"

#include <QRect>

namespace {

// Masks off the alpha byte, so only red, green and blue have to match. Blended edge pixels have
// another colour and are not counted.
int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// The smallest rectangle holding every pixel in which two pictures differ.
QRect difference(const QImage &a, const QImage &b)
{
    // Starts empty and grows by one pixel at a time, so equal pictures return an empty rectangle.
    // Only the area of a is scanned, so b must be at least as large.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Hand lengths are fractions of the radius. The minute hand loses a tenth when minute labels are
// shown, and the hour hand a tenth for each kind of label: 0.7, 0.6, 0.5.
struct FaceCase
{
    bool minuteLabels;
    bool hourLabels;
    float minuteHand;
    float hourHand;
};

class ClockFace : public ClockFixture, public testing::WithParamInterface<FaceCase>
{
};

} // namespace

TEST_P(ClockFace, HandLengthsFollowTheLabelsShown)
{
    clock->setMinuteLabels(GetParam().minuteLabels);
    clock->setHourLabels(GetParam().hourLabels);
    EXPECT_FLOAT_EQ(clock->minuteHandLength(), GetParam().minuteHand);
    EXPECT_FLOAT_EQ(clock->hourHandLength(), GetParam().hourHand);
}

INSTANTIATE_TEST_SUITE_P(Fractions, ClockFace,
                         testing::Values(FaceCase{true, true, 0.8f, 0.5f}, FaceCase{true, false, 0.8f, 0.6f},
                                         FaceCase{false, true, 0.9f, 0.6f}, FaceCase{false, false, 0.9f, 0.7f}));

TEST_F(ClockFixture, HandStylesOutsideZeroToTwoDrawNoHands)
{
    clock->setClockTime("10:08:30");
    // With the caption and the second hand off, only the hour and minute hands can make the frame
    // differ from the face.
    clock->setShowTime(false);
    clock->setSecondHand(false);
    for (int style : {0, 1, 2}) {
        clock->setViewHand(style);
        EXPECT_NE(clock->frame(), clock->face()) << "style " << style;
    }
    for (int style : {3, -1, 1000}) {
        clock->setViewHand(style);
        EXPECT_EQ(clock->frame(), clock->face()) << "style " << style;
    }
}

TEST_F(ClockFixture, FaceStylesOtherThanOneDrawThePlainFace)
{
    clock->setViewClock(0);
    const QImage plain = clock->face();
    for (int style : {2, -1, 7}) {
        clock->setViewClock(style);
        EXPECT_EQ(clock->face(), plain) << "style " << style;
    }
    clock->setViewClock(1);
    // The raised style adds white copies of labels and hour dots one pixel right and down.
    EXPECT_GT(countColour(clock->face(), qRgb(255, 255, 255)), countColour(plain, qRgb(255, 255, 255)));
}

TEST_F(ClockFixture, CaptionShowsSecondsOnlyWithTheSecondHand)
{
    clock->setClockTime("10:08:30");
    auto captionBox = [&](bool secondHand) {
        // The second hand is set before both pictures are taken, so it cancels out and the
        // difference is the caption alone.
        clock->setSecondHand(secondHand);
        clock->setShowTime(false);
        const QImage without = clock->frame();
        clock->setShowTime(true);
        return difference(clock->frame(), without);
    };
    const QRect withSeconds = captionBox(true);
    const QRect withoutSeconds = captionBox(false);
    ASSERT_FALSE(withSeconds.isEmpty());
    ASSERT_FALSE(withoutSeconds.isEmpty());
    EXPECT_GE(withSeconds.left(), 4);
    EXPECT_EQ(withSeconds.left(), withoutSeconds.left());
    // "10:08:30" against "10:08": three characters more.
    EXPECT_GT(withSeconds.width(), withoutSeconds.width() + 8);
    // Together with the checks on the left edge, this pins the caption to the top left corner,
    // growing to the right.
    EXPECT_LT(withSeconds.bottom(), 20);
}

TEST_F(ClockFixture, SecondHandIsRedAndOnlyThereWhenAsked)
{
    clock->setClockTime("10:08:30");
    EXPECT_GT(countColour(clock->frame(), qRgb(255, 0, 0)), 30);
    clock->setSecondHand(false);
    EXPECT_EQ(countColour(clock->frame(), qRgb(255, 0, 0)), 0);
    // Hiding the second hand affects only the drawing; the time keeps its seconds.
    EXPECT_EQ(clock->ClockTime(), "10:08:30");
}

TEST_F(ClockFixture, ResizeMakesTheClockSquareByItsHeight)
{
    // The width asked for is dropped and the height used for both sides, whether the width was
    // larger, as here, or smaller, as below.
    clock->resize(300, 180);
    EXPECT_EQ(clock->size(), QSize(180, 180));
    EXPECT_FLOAT_EQ(clock->radius(), 90);
    EXPECT_EQ(clock->face().size(), QSize(180, 180));
    clock->resize(120, 161);
    EXPECT_EQ(clock->size(), QSize(161, 161));
    // An odd height gives half a pixel, 161 / 2 = 80.5, so the radius must not be rounded to a
    // whole number.
    EXPECT_FLOAT_EQ(clock->radius(), 80.5f);
}

TEST_F(ClockFixture, HourHandOfViewHandZeroEndsWhereItsLengthSays)
{
    // At 3 o'clock the hour hand runs right from the centre to 0.6 × 100 pixels.
    clock->setClockTime("03:00:00");
    clock->setSecondHand(false);
    const QImage frame = clock->frame();
    const QRgb grey = qRgb(128, 128, 128);
    // The hand ends at 100 + 60 = 160. The points probed lie a few pixels either side of that, so
    // the exact shape of the tip does not matter.
    EXPECT_EQ(frame.pixel(155, 100) & 0xffffff, grey & 0xffffff);
    EXPECT_NE(frame.pixel(168, 100) & 0xffffff, grey & 0xffffff);
}

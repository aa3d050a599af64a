/*
 * Draws an analog clock into a pixel surface and turns mouse positions back into a time. Time text
 * is parsed into float hours, minutes and seconds; a drag sets the same floats directly, and
 * DrawClock writes them back as text. DrawFace works inward from the rim, setting the kept picture
 * and both hand lengths as it goes. DrawClock and the drag code rely on those lengths, so a change
 * to the face also changes the hands and the area that grabs each of them.
 */
#include "controls/clock/stClock.h"

#include "controls/clock/ClockTimeText.h"
#include "controls/clock/QBasicColors.h"
#include "controls/PropertyBag.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {

const QString DefaultClockTime = QStringLiteral("00:00:00");

// The colours the clock draws with, by their QBasic index.
QColor black() { return QBColor(0); }
QColor lightGrey() { return QBColor(7); }
QColor grey() { return QBColor(8); }
QColor red() { return QBColor(12); }
QColor white() { return QBColor(15); }

// Rounds down, also below zero: -0.5 gives -1, where a cast to an integer would give 0.
float wholePart(float value)
{
    return std::floor(value);
}

} // namespace

stClock::stClock(QWidget *parent)
    : HostedControl(parent)
    , m_ClockTime(DefaultClockTime)
{
    // Initialise: π from the arc tangent, both rounded to single precision.
    Pi = float(4.0 * std::atan(1.0));
    DegToRad = float(double(Pi) / 180.0);

    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    arial.setStyleStrategy(QFont::NoAntialias);
    setFont(arial);
    // paintEvent covers the widget with the surface image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// --- Properties -------------------------------------------------------------------------

bool stClock::Enabled() const
{
    return isEnabled();
}

void stClock::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    notifyPropertyChanged(QStringLiteral("Enabled"));
}

bool stClock::ShowTime() const
{
    return m_ShowTime;
}

void stClock::setShowTime(bool show)
{
    m_ShowTime = show;
    notifyPropertyChanged(QStringLiteral("ShowTime"));
    redraw();
}

QString stClock::ClockTime() const
{
    return m_ClockTime;
}

void stClock::setClockTime(const QString &time)
{
    m_ClockTime = ClockTimeText::fixedField(time);
    notifyPropertyChanged(QStringLiteral("ClockTime"));
    // The parse has to come before the redraw: DrawClock rebuilds m_ClockTime from the parsed
    // floats and would otherwise overwrite the new text with the old time.
    ParseClockTime();
    redraw();
}

bool stClock::SecondHand() const
{
    return m_SecondHand;
}

void stClock::setSecondHand(bool show)
{
    m_SecondHand = show;
    notifyPropertyChanged(QStringLiteral("SecondHand"));
    redraw();
}

int stClock::ViewClock() const
{
    return m_ViewClock;
}

void stClock::setViewClock(int style)
{
    m_ViewClock = style;
    notifyPropertyChanged(QStringLiteral("ViewClock"));
    // The style is part of the kept picture, so a plain redraw would only restore the old face.
    rebuildFace();
}

int stClock::ViewHand() const
{
    return m_ViewHand;
}

void stClock::setViewHand(int style)
{
    m_ViewHand = style;
    notifyPropertyChanged(QStringLiteral("ViewHand"));
    redraw();
}

bool stClock::HourLabels() const
{
    return m_HourLabels;
}

void stClock::setHourLabels(bool show)
{
    m_HourLabels = show;
    notifyPropertyChanged(QStringLiteral("HourLabels"));
    rebuildFace();
}

bool stClock::MinuteLabels() const
{
    return m_MinuteLabels;
}

void stClock::setMinuteLabels(bool show)
{
    m_MinuteLabels = show;
    notifyPropertyChanged(QStringLiteral("MinuteLabels"));
    rebuildFace();
}

float stClock::hours() const { return Hours; }
float stClock::minutes() const { return Minutes; }
float stClock::seconds() const { return Seconds; }
float stClock::hourHandLength() const { return HourHandLength; }
float stClock::minuteHandLength() const { return MinuteHandLength; }
float stClock::radius() const { return Radius; }
const QImage &stClock::frame() const { return m_surface.image(); }
const QImage &stClock::face() const { return m_surface.picture(); }

QSize stClock::sizeHint() const
{
    return {150, 150};
}

// --- Host notifications -----------------------------------------------------------------

void stClock::initProperties()
{
    m_ShowTime = true;
    m_ClockTime = DefaultClockTime;
    m_SecondHand = true;
    m_ViewClock = 0;
    m_ViewHand = 0;
    m_HourLabels = true;
    m_MinuteLabels = false;
    rebuildFace();
}

void stClock::readProperties(const PropertyBag &bag)
{
    // Values go straight into the fields, and to QWidget's own setEnabled, instead of through the
    // setters. Loading therefore skips the setters' notifications and builds the face once, after
    // the last value is in.
    QWidget::setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    m_ShowTime = bag.readBool(QStringLiteral("ShowTime"), true);
    m_ClockTime = ClockTimeText::fixedField(bag.readString(QStringLiteral("ClockTime"), DefaultClockTime));
    m_SecondHand = bag.readBool(QStringLiteral("SecondHand"), true);
    m_ViewClock = bag.readInt(QStringLiteral("ViewClock"), 0);
    m_ViewHand = bag.readInt(QStringLiteral("ViewHand"), 0);
    m_HourLabels = bag.readBool(QStringLiteral("HourLabels"), true);
    m_MinuteLabels = bag.readBool(QStringLiteral("MinuteLabels"), false);
    ParseClockTime();
    rebuildFace();
}

void stClock::writeProperties(PropertyBag &bag) const
{
    // Each default given here equals the one readProperties falls back to; change them together,
    // or a value missing from a bag would come back different.
    bag.writeProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.writeProperty(QStringLiteral("ShowTime"), m_ShowTime, true);
    bag.writeProperty(QStringLiteral("ClockTime"), m_ClockTime, DefaultClockTime);
    bag.writeProperty(QStringLiteral("SecondHand"), m_SecondHand, true);
    bag.writeProperty(QStringLiteral("ViewClock"), m_ViewClock, 0);
    bag.writeProperty(QStringLiteral("ViewHand"), m_ViewHand, 0);
    bag.writeProperty(QStringLiteral("HourLabels"), m_HourLabels, true);
    bag.writeProperty(QStringLiteral("MinuteLabels"), m_MinuteLabels, false);
}

void stClock::resizeEvent(QResizeEvent *)
{
    // Square by the height; when the size changes now, a nested resize event follows.
    if (width() != height())
        resize(height(), height());
    // width() is read after the resize above, so it gives the side of the square: a 200 by 150
    // widget becomes 150 by 150, with Radius and both centre coordinates at 75.
    Radius = float(width()) / 2;
    CenterX = Radius;
    CenterY = Radius;
    // The face alone is enough here, since paintEvent draws the hands before it shows the image.
    DrawFace();
}

void stClock::changeEvent(QEvent *event)
{
    // The face is drawn on the background colour, so a new palette needs a new face.
    if (event->type() == QEvent::PaletteChange && !m_surface.image().isNull())
        rebuildFace();
    HostedControl::changeEvent(event);
}

void stClock::paintEvent(QPaintEvent *)
{
    // Drawing again here puts the hands on a face that a resize has just rebuilt.
    DrawClock();
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface.image());
}

void stClock::mousePressEvent(QMouseEvent *event)
{
    mouseAction(event->position());
}

void stClock::mouseMoveEvent(QMouseEvent *event)
{
    // With mouse tracking on, Qt also sends moves while no button is held; those must not change
    // the time.
    if (event->buttons() != Qt::NoButton)
        mouseAction(event->position());
}

void stClock::mouseAction(QPointF position)
{
    // Sets the float time first; DrawClock then draws from it and also brings m_ClockTime up to
    // date.
    SetTimeFromPoint(float(position.x()), float(position.y()));
    DrawClock();
    update();
}

void stClock::redraw()
{
    // Drawn at once and not left to the paint event, so that frame() and ClockTime() are current
    // when a setter returns.
    DrawClock();
    update();
}

void stClock::rebuildFace()
{
    // DrawFace leaves a surface without hands or caption, so the redraw must follow it.
    DrawFace();
    redraw();
}

// --- Time ---------------------------------------------------------------------------------

void stClock::ParseClockTime()
{
    // The parts are taken by position, not by looking for colons: "10:30:15" gives 10, 30 and 15,
    // but "7:5" padded to eight characters gives 7, 0 and 0.
    Hours = float(ClockTimeText::fieldValue(m_ClockTime.left(2)));
    Minutes = float(ClockTimeText::fieldValue(m_ClockTime.mid(3, 2)));
    Seconds = float(ClockTimeText::fieldValue(m_ClockTime.right(2)));
    // Hours carries the minutes as a fraction, so 10:30 is held as 10.5 and the hour hand stands
    // halfway between two marks.
    Hours = Hours + Minutes / 60;
    emit Change();
}

// Sets the time from a point in widget pixels. The distance from the centre chooses the hand, the
// direction gives its new value, and the previous drag's values tell whether the hand has passed
// 12. The face must have been drawn before, because the hand length and the centre are used here.
void stClock::SetTimeFromPoint(float x, float y)
{
    const float dist = float(std::sqrt(std::pow(double(std::fabs(x - CenterX)), 2)
                                       + std::pow(double(std::fabs(y - CenterY)), 2)));
    // The angle in degrees counter-clockwise from 3 o'clock, so straight up is 90. The slope
    // divides by the vertical distance, which is why points level with the centre are handled
    // separately.
    float a;
    if (y != CenterY) {
        // 1.5708 stands for a right angle here, not π/2 itself.
        const float slope = (x - CenterX) / (y - CenterY);
        double raw = (std::atan(double(slope)) + 1.5708) * 180.0 / double(Pi);
        // The arc tangent covers only half a turn, so points below the centre get the other half:
        // straight down becomes 90 + 180 = 270.
        if (y > CenterY)
            raw += 180;
        a = float(raw);
    } else {
        // The centre itself counts as lying to the right, which means 3 o'clock.
        a = x < CenterX ? 180 : 0;
    }
    // Turns the angle into whole degrees clockwise from 12: 90 (up) gives 360 % 360 = 0, and 0
    // (right) gives 450 % 360 = 90. Starting from 450 instead of 90 keeps the value positive, so
    // the remainder is never negative.
    const long ang = long(std::nearbyint(450.0 - double(a))) % 360;

    // The hand length is a fraction of the radius, and CenterX equals the radius. At radius 75 and
    // length 0.6, points nearer than about 45 pixels move the hour hand.
    if (float(HourHandLength * CenterX) > dist) {
        // An hour spans 30 degrees, so 105 degrees gives 3.5 hours and 30 minutes. The result lies
        // below 12; the half of the day is worked out next.
        Hours = float(double(ang) / 30);
        Minutes = wholePart((Hours - wholePart(Hours)) * 60);
        const float hour = wholePart(Hours);
        const float lastHour = wholePart(LastDragHour);
        // The dial cannot tell morning from afternoon, so the half is carried over from the last
        // drag: after 14, pointing at 3 gives 15. Passing 12 switches halves, so 11 to 0 gives 12
        // and 0 to 11 gives 23. Equal hours occur only before noon and need no shift.
        if (lastHour != hour) {
            if (hour == 0 && (lastHour == 23 || lastHour == 11)) {
                Hours += lastHour == 23 ? -12 : 12;
            } else if (hour == 11 && (lastHour == 12 || lastHour == 0)) {
                Hours += lastHour == 12 ? -12 : 12;
            } else if (LastDragHour >= 12) {
                Hours += 12;
            }
        }
        // The shifts by -12 end up here: going from 23 to 0 gives -12, which becomes 0, and going
        // from 12 to 11 gives -1, which becomes 11.
        if (Hours < 0)
            Hours += 12;
    } else {
        // Integer division drops the part minute: 100 degrees gives 16. The hour is kept, and its
        // fraction is rebuilt from the new minutes.
        Minutes = float(ang / 6);
        Hours = wholePart(Hours) + Minutes / 60;
        // Going from above 55 to below 5 means the hand passed 12 clockwise, so the hour moves on:
        // from 10:57 to minute 2 gives 11:02. A jump from 50 to 10 is outside both limits and
        // leaves the hour alone.
        if (Minutes < 5 && LastDragMinute > 55) {
            Hours += 1;
            if (Hours >= 24)
                Hours -= 24;
        }
        // The same crossing backwards: from 0:02 to minute 58, Hours is about 0.97, falls to -0.03
        // and wraps to 23.97.
        if (Minutes > 55 && LastDragMinute < 5) {
            Hours -= 1;
            if (Hours <= 0)
                Hours += 24;
        }
    }
    // Remembered for the next mouse event, which compares against them to notice a crossing.
    LastDragMinute = Minutes;
    LastDragHour = Hours;
    Seconds = 0;
    emit Change();
}

// --- Drawing ------------------------------------------------------------------------------

QPointF stClock::pointAt(float angle, double distance, float dx, float dy) const
{
    // Screen angles start at 3 o'clock and run clockwise because y points down; adding 270 moves
    // the start to 12. Angle 0 thus points straight up and 90 to the right.
    const float turned = (angle + 270) * DegToRad;
    return {double(CenterX + dx) + distance * std::cos(double(turned)),
            double(CenterY + dy) + distance * std::sin(double(turned))};
}

void stClock::DrawFace()
{
    QFont labelFont = font();
    labelFont.setPointSizeF(7);
    m_surface.setFont(labelFont);
    m_surface.reset(width(), height(), palette().color(QPalette::Button));

    // The fraction of the radius at which the next ring or row of labels is drawn. It shrinks with
    // each step, so the order of the blocks sets the layout.
    float f = 1.0f;
    if (m_MinuteLabels) {
        f = 0.9f;
        // In the raised style a white copy goes one pixel right and down first, and the black one
        // over it, leaving a light edge.
        if (m_ViewClock == 1)
            DrawMinuteLabels(white(), f * Radius, 1, 1);
        DrawMinuteLabels(black(), f * Radius, 0, 0);
    }
    f = float(double(f) - 0.1);
    float ring = f * Radius;
    // Steps of 6 degrees mark the minutes; the larger dots every 30 degrees then cover the hour
    // positions.
    DrawDots(1, white(), 6, ring, 0, 0);
    if (m_ViewClock == 1)
        DrawDots(2, white(), 30, ring, 1, 1);
    DrawDots(2, black(), 30, ring, 0, 0);
    // The minute hand reaches the outer dot ring: 0.9 of the radius without minute labels, 0.8
    // with them.
    MinuteHandLength = f;

    if (m_HourLabels) {
        // Hour labels take up an extra tenth of the radius. Without minute labels they sit at 0.7
        // and the inner ring at 0.6; with hour labels off as well, that ring moves out to 0.7.
        f = float(double(f) - 0.2);
        if (m_ViewClock == 1)
            DrawHourLabels(white(), f * Radius, 1, 1);
        DrawHourLabels(black(), f * Radius, 0, 0);
    } else {
        f = float(double(f) - 0.1);
    }

    f = float(double(f) - 0.1);
    ring = f * Radius;
    DrawDots(1, black(), 15, ring, 0, 0);
    if (m_ViewClock == 1)
        DrawDots(2, white(), 30, ring, 1, 1);
    DrawDots(2, black(), 30, ring, 0, 0);
    HourHandLength = f;

    // Has to be the last step, since only what is drawn by now is restored before each set of
    // hands.
    m_surface.keepAsPicture();
}

void stClock::DrawClock()
{
    m_surface.clear();
    m_surface.setDrawWidth(1);

    // The dial covers twelve hours, so 15.5 is drawn as 3.5, at 105 degrees.
    const float h = Hours >= 12 ? Hours - 12 : Hours;
    const QPointF centre(CenterX, CenterY);
    switch (m_ViewHand) {
    case 0:
        m_surface.setDrawWidth(6);
        m_surface.setForeColor(grey());
        m_surface.line(centre, pointAt(h * 30, double(HourHandLength * Radius)));
        m_surface.setDrawWidth(3);
        m_surface.setForeColor(black());
        m_surface.line(centre, pointAt(Minutes * 6, double(MinuteHandLength * Radius)));
        // The centre is filled with whatever fill colour the last polygon style left behind.
        m_surface.circle(centre, 0.05 * double(Radius));
        break;
    case 1:
        DrawHandPolygon(black(), HourHandLength * Radius, float(0.09 * double(Radius)), h * 30, 0, 0);
        DrawHandPolygon(grey(), MinuteHandLength * Radius, float(0.05 * double(Radius)), Minutes * 6, 0, 0);
        break;
    case 2: {
        const struct {
            float length;
            float width;
            float angle;
        } hands[] = {
            {HourHandLength * Radius, float(0.09 * double(Radius)), h * 30},
            {MinuteHandLength * Radius, float(0.05 * double(Radius)), Minutes * 6},
        };
        // Each hand is a white copy shifted down and right, a black one shifted up and left, and a
        // slightly smaller grey one on top, which leaves a light and a dark edge. One hand is
        // finished before the next, so the minute hand lies over the hour hand.
        for (const auto &hand : hands) {
            DrawHandPolygon(white(), hand.length, hand.width, hand.angle, 1, 1);
            DrawHandPolygon(black(), hand.length, hand.width, hand.angle, -1, -1);
            DrawHandPolygon(lightGrey(), float(double(hand.length) * 0.95), float(double(hand.width) * 0.95),
                            hand.angle, 0, 0);
        }
        break;
    }
    default:
        break;
    }

    // Drawn after the other hands so that it lies on top, and independent of their style.
    if (m_SecondHand)
        DrawSecondHand();

    QFont captionFont = font();
    captionFont.setPointSizeF(8);
    m_surface.setFont(captionFont);
    m_surface.setForeColor(black());

    using ClockTimeText::twoDigits;
    // Writes the time back as text, so ClockTime also follows a drag. Rounding down removes the
    // fraction of Hours that repeats the minutes: 10.5, 30 and 15 give "10:30:15".
    m_ClockTime = ClockTimeText::fixedField(twoDigits((long long)std::floor(Hours)) + QLatin1Char(':')
                                            + twoDigits((long long)std::floor(Minutes)) + QLatin1Char(':')
                                            + twoDigits((long long)std::floor(Seconds)));
    // Without a second hand the caption keeps only its first five characters, such as "10:30";
    // m_ClockTime still holds the seconds.
    if (m_ShowTime)
        m_surface.print(QPointF(4, 0), m_SecondHand ? m_ClockTime : m_ClockTime.left(5));
}

void stClock::DrawSecondHand()
{
    m_surface.setDrawWidth(1);
    m_surface.setForeColor(red());
    // Six degrees per second: 15 seconds points to 3 o'clock. The hand is as long as the minute
    // hand.
    m_surface.line(QPointF(CenterX, CenterY), pointAt(Seconds * 6, double(MinuteHandLength * Radius)));
}

void stClock::DrawHandPolygon(const QColor &colour, float length, float width, float angle, float dx, float dy)
{
    m_surface.setForeColor(colour);
    m_surface.setFillColor(colour);
    const double x = double(CenterX + dx);
    const double y = double(CenterY + dy);
    const auto corner = [&](float degrees, float distance) {
        const float turned = degrees * DegToRad;
        return QPointF(x + double(distance) * std::cos(double(turned)), y + double(distance) * std::sin(double(turned)));
    };
    // The corners go round the outline in order, so the sides of the kite do not cross. With
    // length 45 and width 6, the tip is 45 pixels ahead of the centre, the tail 12 behind it, and
    // the sides 6 away on either hand.
    const QPointF corners[4] = {
        corner(angle + 270, length),  // tip
        corner(angle, width),
        corner(angle + 90, 2 * width), // tail
        corner(angle + 180, width),
    };
    m_surface.polygon(corners, 4);
}

void stClock::drawLabelsAt(const QColor &colour, float radius, float dx, float dy, int firstAngle, int firstLabel,
                           int labelStep)
{
    m_surface.setForeColor(colour);
    // print() takes the top left corner, so half the text's height and width are subtracted to
    // centre each label on its point. Both depend on the font, which DrawFace sets beforehand.
    const double halfHeight = double(m_surface.textHeight()) / 2;
    for (int i = 0; i < 12; ++i) {
        const QString label = QString::number(firstLabel + i * labelStep);
        const QPointF centre = pointAt(float(firstAngle + i * 30), double(radius), dx, dy);
        m_surface.print(QPointF(centre.x() - double(m_surface.textWidth(label)) / 2, centre.y() - halfHeight), label);
    }
}

void stClock::DrawMinuteLabels(const QColor &colour, float radius, float dx, float dy)
{
    // Starts at the top with 0 and ends at 330 degrees with 55.
    drawLabelsAt(colour, radius, dx, dy, 0, 0, 5);
}

void stClock::DrawHourLabels(const QColor &colour, float radius, float dx, float dy)
{
    // Starts at 30 degrees with 1, so that 12 falls on 360 degrees, the top.
    drawLabelsAt(colour, radius, dx, dy, 30, 1, 1);
}

void stClock::DrawDots(int width, const QColor &colour, int step, float radius, float dx, float dy)
{
    m_surface.setDrawWidth(width);
    m_surface.setForeColor(colour);
    // Angles start at 3 o'clock here, not at 12. The steps in use (6, 15 and 30) divide 90 evenly,
    // so a dot still falls at the top. The step must be positive, or the loop would not end.
    for (int angle = 0; angle <= 360; angle += step) {
        const float turned = float(angle) * DegToRad;
        m_surface.dot(QPointF(double(CenterX + dx) + double(radius) * std::cos(double(turned)),
                              double(CenterY + dy) + double(radius) * std::sin(double(turned))));
    }
}

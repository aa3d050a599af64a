/*
 * Draws two hands from simple rectangles scaled to the widget and turns a click into a finger
 * number. palmRect() places a hand, fingerRect() places a finger relative to its palm, and both
 * painting and hit testing use these, so a change of geometry moves the picture and the clickable
 * areas together.
 */
#include "dtr-manager/HandPicture.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Finger lengths from the thumb to the little finger, as parts of the hand's height.
constexpr double kLength[5] = {0.30, 0.46, 0.52, 0.48, 0.36};

} // namespace

HandPicture::HandPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("handPicture"));
    setMouseTracking(false);
}

void HandPicture::setRegisteredFingers(const QSet<int> &fingers)
{
    m_registered = fingers;
    update();
}

// Only stores and repaints, without emitting fingerChosen; a listener can therefore call it in
// answer to that signal. A number outside 1 to 10, such as the initial 0, outlines no finger.
void HandPicture::setChosenFinger(int finger)
{
    m_chosen = finger;
    update();
}

QRectF HandPicture::palmRect(bool right) const
{
    // The left hand on the left as the person sees their own hands on the desk.
    const double half = width() / 2.0;
    // The smaller limit wins, so a hand fits its half in a wide or a tall widget. At 360 by 200 it
    // is min(144, 140) = 140, which makes the palm 112 wide.
    const double handWidth = std::min(half * 0.8, height() * 0.7);
    const double x = (right ? half : 0) + (half - handWidth) / 2;
    return QRectF(x + handWidth * 0.2, height() * 0.55, handWidth * 0.8, height() * 0.4);
}

QRectF HandPicture::fingerRect(int finger) const
{
    // The empty rectangle contains no point, and it keeps the index into kLength within its five
    // entries.
    if (finger < 1 || finger > 10)
        return {};
    const bool right = finger <= 5;
    const int digit = (finger - 1) % 5; // 0 thumb .. 4 little finger
    const QRectF palm = palmRect(right);
    const double fingerWidth = palm.width() / 4.4;
    const double length = kLength[digit] * height();
    if (digit == 0) {
        // The thumb sits low beside the palm, towards the other hand.
        const double x = right ? palm.left() - fingerWidth * 1.05 : palm.right() + fingerWidth * 0.05;
        return QRectF(x, palm.top() + palm.height() * 0.15, fingerWidth, length);
    }
    // Index to little finger across the top of the palm, the index nearest the other hand.
    const int slot = right ? digit - 1 : 4 - digit;
    const double gap = (palm.width() - 4 * fingerWidth) / 5;
    const double x = palm.left() + gap + slot * (fingerWidth + gap);
    // The finger reaches half its width into the palm, which hides its rounded lower end.
    return QRectF(x, palm.top() - length, fingerWidth, length + fingerWidth * 0.5);
}

int HandPicture::fingerAt(const QPointF &point) const
{
    for (int finger = 1; finger <= 10; ++finger)
        if (fingerRect(finger).contains(point))
            return finger;
    return 0;
}

void HandPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor skin(238, 214, 190), outline(120, 90, 70), registered(46, 160, 67);
    // Palms come first, so the fingers are painted over their upper edge.
    for (bool right : {false, true}) {
        painter.setPen(QPen(outline, 1.5));
        painter.setBrush(skin);
        const QRectF palm = palmRect(right);
        painter.drawRoundedRect(palm, palm.width() * 0.15, palm.width() * 0.15);
        painter.drawText(palm, Qt::AlignCenter, right ? tr("right") : tr("left"));
    }
    for (int finger = 1; finger <= 10; ++finger) {
        const QRectF rect = fingerRect(finger);
        const bool isRegistered = m_registered.contains(finger);
        // The outline shows the choice and the fill shows registration, so a finger can show both
        // at once.
        painter.setPen(QPen(finger == m_chosen ? QColor(30, 90, 200) : outline, finger == m_chosen ? 3.0 : 1.5));
        painter.setBrush(isRegistered ? registered : skin);
        painter.drawRoundedRect(rect, rect.width() / 2, rect.width() / 2);
        painter.setPen(isRegistered ? Qt::white : outline);
        painter.drawText(QRectF(rect.left(), rect.top() + 2, rect.width(), rect.width()), Qt::AlignCenter, QString::number(finger));
    }
}

void HandPicture::mousePressEvent(QMouseEvent *event)
{
    const int finger = fingerAt(event->position());
    if (finger == 0 || event->button() != Qt::LeftButton)
        return;
    setChosenFinger(finger);
    emit fingerChosen(finger);
}

/*
 * Plays queued show, speak and hide requests one at a time as an animated figure with a speech
 * balloon. enqueue schedules playNext, which sets up a request and starts the frame timer; tick
 * advances it until finishCurrent closes it and schedules the next. The picture is rendered into
 * m_frame, which is painted either by this window or, on Wayland, by an overlay inside another
 * window. m_playing guards the sequence, and m_clock, restarted per request, drives both duration
 * and motion.
 */
#include "platform/CharacterWindow.h"

#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// The window holds the balloon above and the figure below; the figure's own
// top-left corner is what moveTo places.
constexpr int kWidth = 340;
constexpr int kHeight = 330;
constexpr int kFigureLeft = 180;
constexpr int kFigureTop = 140;
constexpr int kFrameMs = 40;
constexpr int kLongestVoiceWaitMs = 10000;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

// The figure as a shaped child of the window in front, where windows cannot be placed
// (Wayland). The window in front owns it; the character only points at it.
class CharacterOverlay : public QWidget
{
public:
    // The frame is borrowed, not copied: the overlay paints whatever the character last rendered,
    // so it must not outlive the character.
    CharacterOverlay(QWidget *host, const QImage *frame) : QWidget(host), m_frame(frame)
    {
        // Clicks pass through to the host window's own controls beneath the figure.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kWidth, kHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, *m_frame);
    }

private:
    const QImage *m_frame;
};

// The voice is taken from m_look because look has been moved from; this needs m_look to be
// declared before m_voiceName, as members are initialised in declaration order.
CharacterWindow::CharacterWindow(CharacterLook look)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_look(std::move(look)), m_voiceName(m_look.voice)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(m_look.name);
    m_frames.setInterval(kFrameMs);
    connect(&m_frames, &QTimer::timeout, this, &CharacterWindow::tick);
}

CharacterWindow::~CharacterWindow()
{
    // The overlay is a child of the host window, so it would survive this object and paint from a
    // destroyed frame.
    delete m_overlay.data();
}

void CharacterWindow::setVoice(const QString &voice)
{
    // An empty voice goes back to the one from the character file.
    m_voiceName = voice.isEmpty() ? m_look.voice : voice;
}

void CharacterWindow::moveFigureTo(int x, int y)
{
    // Asking for 500, 400 puts the window at 320, 260, so that the figure's corner lands on the
    // requested point. The position is kept for an overlay created later.
    m_figureAt = QPoint(x - kFigureLeft, y - kFigureTop);
    move(m_figureAt);
    if (m_overlay)
        m_overlay->move(m_overlay->parentWidget()->mapFromGlobal(m_figureAt));
}

QWidget *CharacterWindow::surface()
{
    // A kiosk compositor shows a window without a parent full screen, over the kiosk, and a
    // Wayland client cannot place its windows: there the figure stands inside the window in front.
    if (!m_overlay && onWayland()) {
        // The active window is preferred, then the first visible top-level window other than this
        // one. If there is none, this window serves for now and the next call looks again.
        QWidget *host = QApplication::activeWindow();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.begin(); !host && it != windows.end(); ++it) {
            if (*it != this && (*it)->isVisible())
                host = *it;
        }
        if (host) {
            m_overlay = new CharacterOverlay(host, &m_frame);
            m_overlay->move(host->mapFromGlobal(m_figureAt));
        }
    }
    return m_overlay ? static_cast<QWidget *>(m_overlay.data()) : this;
}

void CharacterWindow::showSurface()
{
    QWidget *shown = surface();
    shown->show();
    shown->raise();
}

void CharacterWindow::enqueue(Request kind, const QString &text)
{
    m_queue.append({kind, text});
    // Only the first request into an idle, empty queue schedules playback; those added behind it
    // are picked up as their predecessors finish. The zero timer lets the caller return before
    // anything plays.
    if (!m_playing && m_queue.size() == 1)
        QTimer::singleShot(0, this, &CharacterWindow::playNext);
}

void CharacterWindow::playNext()
{
    if (m_playing || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    m_playing = true;
    m_played.append(m_current.kind);
    m_clock.start();
    switch (m_current.kind) {
    case Request::Show:
        // Showing a figure already on screen takes no time and finishes in the first tick.
        m_durationMs = m_shown ? 0 : m_look.showMs;
        if (!m_shown) {
            m_shown = true;
            m_scale = 0;
            // The frame is rendered at scale 0 before the surface appears, so the previous picture
            // does not flash up.
            updateFrame();
            showSurface();
        }
        break;
    case Request::Speak:
        m_balloonText = m_current.text;
        m_balloonVisible = true;
        // At 70 ms a character with a minimum of 2000, 20 characters last 2000 ms and 50 last
        // 3500.
        m_durationMs = qMax(m_look.minimumSpeakMs, int(m_current.text.size()) * m_look.msPerCharacter);
        // Speaking without a prior show brings the figure up at full size, with no growing.
        if (!m_shown) {
            m_shown = true;
            m_scale = 1;
            showSurface();
        }
        m_voice.say(m_current.text, m_voiceName, m_look.wordsPerMinute);
        break;
    case Request::Hide:
        m_durationMs = m_shown ? m_look.hideMs : 0;
        m_balloonVisible = false;
        break;
    }
    // The timer must start before this tick: a request of zero length finishes inside it and stops
    // the timer, which would otherwise be left running.
    m_frames.start();
    tick();
}

void CharacterWindow::tick()
{
    if (!m_playing)
        return;
    const qint64 elapsed = m_clock.elapsed();
    // A zero duration counts as complete, which also avoids dividing by zero. A 500 ms show at 125
    // ms gives a scale of 0.25.
    const double progress = m_durationMs > 0 ? qMin(1.0, double(elapsed) / m_durationMs) : 1.0;
    if (m_current.kind == Request::Show)
        m_scale = progress;
    else if (m_current.kind == Request::Hide)
        m_scale = 1.0 - progress;
    updateFrame();

    bool done = elapsed >= m_durationMs;
    // Speech outlasting the estimate holds the balloon open for up to 10 seconds more, so a voice
    // that never reports its end cannot block the queue.
    if (m_current.kind == Request::Speak && m_voice.isSpeaking() && elapsed < m_durationMs + kLongestVoiceWaitMs)
        done = false;
    if (done)
        finishCurrent();
}

void CharacterWindow::finishCurrent()
{
    m_frames.stop();
    if (m_current.kind == Request::Speak)
        m_balloonVisible = false;
    if (m_current.kind == Request::Hide && m_shown) {
        m_shown = false;
        surface()->hide();
    }
    updateFrame();
    // This must be cleared before playNext runs again, since playNext returns at once while a
    // request is playing.
    m_playing = false;
    if (!m_queue.isEmpty())
        QTimer::singleShot(0, this, &CharacterWindow::playNext);
}

QImage CharacterWindow::renderFrame() const
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The background has to be transparent because updateFrame cuts the window's shape from this
    // image's alpha.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0;
    const bool speaking = m_playing && m_current.kind == Request::Speak;
    // The mouth changes six times a second: open at 0.1 s, closed at 0.2 s.
    const bool mouthOpen = speaking && (int(t * 6) % 2 == 0);
    paintCharacter(painter, m_scale, 4.0 * qSin(t * 3.0), mouthOpen);
    if (m_balloonVisible)
        paintBalloon(painter);
    return image;
}

void CharacterWindow::updateFrame()
{
    m_frame = renderFrame();
    // A shaped window: no compositor is needed for the figure to stand free.
    const QBitmap mask = QBitmap::fromImage(m_frame.createAlphaMask());
    QWidget *shown = m_overlay ? static_cast<QWidget *>(m_overlay.data()) : this;
    // Near scale zero the mask shrinks to a single pixel, because an empty mask would mean no mask
    // and expose the whole rectangle.
    if (!mask.isNull() && m_scale > 0.02)
        shown->setMask(mask);
    else
        shown->setMask(QRegion(0, 0, 1, 1));
    shown->update();
}

void CharacterWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_frame);
}

void CharacterWindow::paintCharacter(QPainter &p, double scale, double bob, bool mouthOpen) const
{
    if (scale <= 0.0)
        return;
    p.save();
    // The figure grows out of the tip of its wisp.
    const QPointF base(kFigureLeft + 50, kHeight - 12);
    // Moving to the base, scaling and moving back keeps the point 230, 318 fixed. At half scale,
    // 240, 168 lands on 235, 243. The bob comes after the scaling in code, so it shrinks with the
    // figure.
    p.translate(base);
    p.scale(scale, scale);
    p.translate(-base);
    p.translate(0, bob);
    const QPen outline(m_look.outline, 2.5);
    const double cx = kFigureLeft + 60;

    // Parts are painted from back to front, each covering the edges of those before it, so their
    // order matters; the robe hides the top of the wisp.
    QPainterPath wisp;
    wisp.moveTo(cx - 38, 232);
    wisp.cubicTo(cx - 45, 270, cx + 10, 275, cx - 5, 300);
    wisp.cubicTo(cx - 20, 318, cx - 40, 310, cx - 30, 296);
    wisp.cubicTo(cx - 5, 300, cx + 40, 262, cx + 38, 232);
    wisp.closeSubpath();
    p.setPen(outline);
    p.setBrush(m_look.skin.lighter(115));
    p.drawPath(wisp);

    QPainterPath robe;
    robe.moveTo(cx - 42, 192);
    robe.lineTo(cx + 42, 192);
    robe.lineTo(cx + 38, 240);
    robe.lineTo(cx - 38, 240);
    robe.closeSubpath();
    p.setBrush(m_look.robe);
    p.drawPath(robe);
    p.setBrush(m_look.sash);
    p.drawRect(QRectF(cx - 40, 226, 80, 10));

    p.setBrush(m_look.skin);
    p.drawRoundedRect(QRectF(cx - 48, 200, 96, 18), 9, 9);   // folded arms

    p.drawEllipse(QPointF(cx, 168), 27, 29);                   // head
    p.setBrush(m_look.hair);
    QPainterPath beard;
    beard.moveTo(cx - 8, 192);
    beard.quadTo(cx, 214, cx + 8, 192);
    beard.closeSubpath();
    p.drawPath(beard);

    p.setBrush(m_look.sash);                                   // turban
    // Angles count in sixteenths of a degree, so this is the upper half of the ellipse.
    p.drawChord(QRectF(cx - 30, 134, 60, 44), 0, 180 * 16);
    p.setBrush(m_look.robe.lighter(140));
    p.drawEllipse(QPointF(cx, 142), 6, 6);

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx - 10, 165), 6, 7);
    p.drawEllipse(QPointF(cx + 10, 165), 6, 7);
    p.setBrush(m_look.outline);
    // The pupils sit one unit right of and below the centres of the whites.
    p.drawEllipse(QPointF(cx - 9, 166), 3, 3.5);
    p.drawEllipse(QPointF(cx + 11, 166), 3, 3.5);

    p.setPen(QPen(m_look.outline, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(mouthOpen ? QBrush(QColor(0x7a, 0x1f, 0x2b)) : Qt::NoBrush);
    // The closed mouth is the arc from 200 to 340 degrees, the bottom of its ellipse, which reads
    // as a smile.
    if (mouthOpen)
        p.drawEllipse(QPointF(cx, 182), 7, 5);
    else
        p.drawArc(QRectF(cx - 9, 172, 18, 12), 200 * 16, 140 * 16);
    p.restore();
}

void CharacterWindow::paintBalloon(QPainter &p) const
{
    QFont font(m_look.balloonFont);
    // Points become pixels at a fixed 96 per inch, 12 giving 16, so the text keeps its proportion
    // to the fixed-size balloon whatever the screen's resolution.
    font.setPixelSize(qRound(m_look.balloonPointSize * 96.0 / 72.0));
    font.setBold(true);
    p.setFont(font);
    const QRectF box(6, 6, kWidth - 12, 104);
    QPainterPath balloon;
    balloon.addRoundedRect(box, 16, 16);
    QPainterPath tail;
    // The tail starts 2 units inside the box so that the two shapes overlap and unite into one
    // outline; its tip ends at 232, 140, level with the figure's top.
    tail.moveTo(kFigureLeft + 20, box.bottom() - 2);
    tail.lineTo(kFigureLeft + 52, box.bottom() + 30);
    tail.lineTo(kFigureLeft + 46, box.bottom() - 2);
    tail.closeSubpath();
    p.setPen(QPen(m_look.balloonBorder, 2.5));
    p.setBrush(m_look.balloonBack);
    p.drawPath(balloon.united(tail));
    p.setPen(m_look.balloonBorder);
    p.drawText(box.adjusted(14, 8, -14, -8), Qt::AlignCenter | Qt::TextWordWrap, m_balloonText);
}

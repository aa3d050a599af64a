#pragma once

#include "platform/CharacterFile.h"
#include "platform/EspeakVoice.h"
#include "common/Status.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The character on the desktop: a small animated figure in its own frameless,
// shaped window, with a speech balloon that shows every spoken text (the voice
// comes on top where there is one). Under Wayland the figure is drawn inside the
// window in front instead (see surface()). Requests queue and play one after the
// other from the event loop, never inside the call that made them.
class CharacterWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Request { Show, Speak, Hide };

    explicit CharacterWindow(CharacterLook look);
    ~CharacterWindow() override;

    // The espeak-ng voice for the speech; "" keeps the character's default.
    void setVoice(const QString &voice);
    // Places the figure's top-left corner at (x, y) on the screen.
    void moveFigureTo(int x, int y);
    void requestShow() { enqueue(Request::Show); }
    void requestSpeak(const QString &text) { enqueue(Request::Speak, text); }
    void requestHide() { enqueue(Request::Hide); }

    // For checks: what is queued or playing, and the balloon's text ("" when none).
    bool isIdle() const { return !m_playing && m_queue.isEmpty(); }
    QString balloonText() const { return m_balloonVisible ? m_balloonText : QString(); }
    const QList<Request> &playedRequests() const { return m_played; }
    QImage renderFrame() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Queued
    {
        Request kind;
        QString text;
    };
    void enqueue(Request kind, const QString &text = {});
    void playNext();
    void tick();
    void finishCurrent();
    void updateFrame();
    QWidget *surface();
    void showSurface();
    void paintCharacter(QPainter &painter, double scale, double bob, bool mouthOpen) const;
    void paintBalloon(QPainter &painter) const;

    CharacterLook m_look;
    EspeakVoice m_voice;
    QString m_voiceName;
    QList<Queued> m_queue;
    QList<Request> m_played;
    bool m_playing = false;
    Queued m_current{Request::Show, {}};
    QElapsedTimer m_clock;
    int m_durationMs = 0;
    QTimer m_frames;
    bool m_shown = false;
    bool m_balloonVisible = false;
    QString m_balloonText;
    double m_scale = 0;
    QImage m_frame;
    QPoint m_figureAt;
    QPointer<QWidget> m_overlay;
};

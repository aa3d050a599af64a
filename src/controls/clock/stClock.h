#pragma once

#include "controls/clock/ClockSurface.h"
#include "controls/HostedControl.h"

#include <QColor>
#include <QString>

class PropertyBag;

// A self-drawing analog clock that shows the time its host sets in ClockTime; it has no
// timer and never reads the system clock. Pressing or dragging near the centre moves the
// hour hand, farther out the minute hand. The static face (labels and dot rings) is drawn
// once into a kept picture; every redraw only restores that picture and draws the hands
// and the caption, so a drag stays cheap.
//
// Each setter stores the value, tells the host under the property's own name, and then
// redraws (or rebuilds the face first). The face is drawn on the palette's button colour,
// the background a control has by default. A property's description is published as the class
// info "description:<name>".
class stClock : public HostedControl
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool ShowTime READ ShowTime WRITE setShowTime)
    Q_PROPERTY(QString ClockTime READ ClockTime WRITE setClockTime)
    Q_PROPERTY(bool SecondHand READ SecondHand WRITE setSecondHand)
    // Published as enumerations, so that a designer offers the named styles; any int is taken.
    Q_PROPERTY(ViewClocks ViewClock READ viewClockValue WRITE setViewClock)
    Q_PROPERTY(ViewHands ViewHand READ viewHandValue WRITE setViewHand)
    Q_PROPERTY(bool HourLabels READ HourLabels WRITE setHourLabels)
    Q_PROPERTY(bool MinuteLabels READ MinuteLabels WRITE setMinuteLabels)
    Q_CLASSINFO("description:Enabled", "Returns/sets a value that determines whether an object can respond to user-generated events.")
    Q_CLASSINFO("description:ShowTime", "Show time caption or not.")
    Q_CLASSINFO("description:ClockTime", "The time the clock is showing (cfr. value).")
    Q_CLASSINFO("description:SecondHand", "Show seconds or not.")
    Q_CLASSINFO("description:ViewClock", "Background view style.")
    Q_CLASSINFO("description:ViewHand", "View style of hour-hand and minute-hand.")
    Q_CLASSINFO("description:HourLabels", "Show hour labels or not.")
    Q_CLASSINFO("description:MinuteLabels", "Show minute labels or not.")
    Q_CLASSINFO("description:Change", "Whenever the ClockTime changes.")

public:
    // The named styles; other values draw the plain face and no hour or minute hand.
    enum ViewClocks { PlainFace = 0, RaisedFace = 1 };
    Q_ENUM(ViewClocks)
    enum ViewHands { LineHands = 0, PolygonHands = 1, RaisedHands = 2, NoHands = 3 };
    Q_ENUM(ViewHands)

    explicit stClock(QWidget *parent = nullptr);

    bool Enabled() const;
    // Hides QWidget::setEnabled so that the host is told; a disabled clock gets no mouse input.
    void setEnabled(bool enabled);
    bool ShowTime() const;
    void setShowTime(bool show);
    QString ClockTime() const;
    // Kept as exactly 8 characters (cut or padded with blanks); no range is enforced.
    void setClockTime(const QString &time);
    bool SecondHand() const;
    void setSecondHand(bool show);
    int ViewClock() const;
    void setViewClock(int style);
    ViewClocks viewClockValue() const { return ViewClocks(ViewClock()); }
    int ViewHand() const;
    void setViewHand(int style);
    ViewHands viewHandValue() const { return ViewHands(ViewHand()); }
    bool HourLabels() const;
    void setHourLabels(bool show);
    bool MinuteLabels() const;
    void setMinuteLabels(bool show);

    // The time as the clock holds it: hours with the minutes as a fraction, minutes, seconds.
    float hours() const;
    float minutes() const;
    float seconds() const;
    float hourHandLength() const;
    float minuteHandLength() const;
    float radius() const;
    // What the control shows now (the kept face with hands and caption).
    const QImage &frame() const;
    // The kept face without hands and caption.
    const QImage &face() const;

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;

    QSize sizeHint() const override;

    // The clock's routines, public so that a host or a benchmark can drive a redraw.
    void ParseClockTime();
    void SetTimeFromPoint(float x, float y);
    void DrawFace();
    void DrawClock();

signals:
    void Change();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The point at distance d in direction angle (degrees clockwise from 12), moved by (dx, dy).
    QPointF pointAt(float angle, double distance, float dx = 0, float dy = 0) const;
    void DrawSecondHand();
    void DrawHandPolygon(const QColor &colour, float length, float width, float angle, float dx, float dy);
    void DrawMinuteLabels(const QColor &colour, float radius, float dx, float dy);
    void DrawHourLabels(const QColor &colour, float radius, float dx, float dy);
    void DrawDots(int width, const QColor &colour, int step, float radius, float dx, float dy);
    void drawLabelsAt(const QColor &colour, float radius, float dx, float dy, int firstAngle, int firstLabel, int labelStep);
    void mouseAction(QPointF position);
    void redraw();
    void rebuildFace();

    // Stored properties.
    bool m_ShowTime = true;
    QString m_ClockTime;
    bool m_SecondHand = true;
    int m_ViewClock = 0;
    int m_ViewHand = 0;
    bool m_HourLabels = true;
    bool m_MinuteLabels = false;

    // The time shown and the geometry, in single precision like the arithmetic they follow.
    float Hours = 0;
    float Minutes = 0;
    float Seconds = 0;
    float Radius = 0;
    float CenterX = 0;
    float CenterY = 0;
    float MinuteHandLength = 0;
    float HourHandLength = 0;
    float Pi = 0;
    float DegToRad = 0;
    float LastDragMinute = 0;
    float LastDragHour = 0;

    ClockSurface m_surface;
};

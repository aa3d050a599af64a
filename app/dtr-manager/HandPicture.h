#pragma once

#include <QSet>
#include <QWidget>

// Both hands seen from the back, palms down, with the registered fingers filled in and the chosen
// one outlined. Clicking a finger chooses it. Fingers are the ISO/IEC 19794-2 positions: 1-5 the
// right hand from the thumb, 6-10 the left.
class HandPicture : public QWidget
{
    Q_OBJECT
public:
    explicit HandPicture(QWidget *parent = nullptr);

    void setRegisteredFingers(const QSet<int> &fingers);
    const QSet<int> &registeredFingers() const { return m_registered; }
    void setChosenFinger(int finger);
    int chosenFinger() const { return m_chosen; }

    // Where a finger is drawn, and which finger lies under a point (0 for none): one geometry
    // for painting and for the mouse.
    QRectF fingerRect(int finger) const;
    int fingerAt(const QPointF &point) const;

    QSize sizeHint() const override { return {360, 200}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

signals:
    void fingerChosen(int finger);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF palmRect(bool right) const;

    QSet<int> m_registered;
    int m_chosen = 0;
};

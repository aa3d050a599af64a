#pragma once

#include <QImage>
#include <QLabel>

// A picture stretched to the box, with a single-line border.
class ImageBox : public QLabel
{
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent);

    void setPicture(const QImage &picture);
    void clearPicture() { setPicture(QImage()); }
    bool hasPicture() const { return !m_picture.isNull(); }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

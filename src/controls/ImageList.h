#pragma once

#include "controls/HostedControl.h"

#include <QImage>
#include <QList>
#include <QString>

// What a picture in an image list is: a plain bitmap or an icon (with its own transparency).
enum class PictureKind {
    Bitmap,
    Icon,
};

struct ImageListImage
{
    QString key;
    QImage picture;
    PictureKind kind = PictureKind::Bitmap;
};

// Why a look-up in an image list gave no image.
enum class ImageListStatus {
    Ok,
    NotAvailable, // the list is not loaded yet (a control placed before it reads it too early)
    NoSuchImage,  // index outside 1..count, or no image with that key
};

struct ImageListLookup
{
    ImageListStatus status = ImageListStatus::NoSuchImage;
    ImageListImage image;
};

// A form's list of pictures that other controls (the button's icon) take by 1-based index
// or by key. It is not seen in a finished program; while designing it shows as a small tile.
// Stored keys: "ImageCount", then "Key<n>", "Kind<n>" (0 bitmap, 1 icon), "Picture<n>".
class ImageList : public HostedControl
{
    Q_OBJECT

public:
    explicit ImageList(QWidget *parent = nullptr);

    // Appends a picture; keys may be empty and are matched with case. Returns its index.
    int addImage(const QImage &picture, const QString &key = QString(), PictureKind kind = PictureKind::Bitmap);
    void clear();
    int count() const;

    // NotAvailable while the list is marked not available; NoSuchImage outside 1..count.
    ImageListLookup image(int index) const;
    // NotAvailable while the list is marked not available; NoSuchImage for an empty key or
    // a key that no image has (compared with case).
    ImageListLookup image(const QString &key) const;

    // A list that is not available answers every look-up with NotAvailable.
    void setAvailable(bool available);
    bool isAvailable() const;

    void initProperties() override;
    void readProperties(const PropertyBag &bag) override;
    void writeProperties(PropertyBag &bag) const override;
    void ambientChanged(const QString &name) override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ImageListImage> m_images;
    bool m_available = true;
};

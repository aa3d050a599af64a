/*
 * Keeps an ordered list of keyed pictures and hands them out by 1-based position or by key.
 * Entries arrive through addImage() or are rebuilt from a PropertyBag by readProperties(), and
 * writeProperties() stores them under the same numbered names. Look-ups check m_available before
 * they touch the list, so an unavailable list still keeps and stores its pictures. The widget
 * itself shows only in design mode, which ambientChanged() decides.
 */
#include "controls/ImageList.h"

#include "controls/PropertyBag.h"

#include <QPainter>

ImageList::ImageList(QWidget *parent)
    : HostedControl(parent)
{
    // Hidden until ambientChanged() has checked the user mode; initProperties() and
    // readProperties() call it themselves.
    setVisible(false);
}

int ImageList::addImage(const QImage &picture, const QString &key, PictureKind kind)
{
    m_images.append({key, picture, kind});
    update();
    return int(m_images.size());
}

void ImageList::clear()
{
    m_images.clear();
    update();
}

int ImageList::count() const
{
    return int(m_images.size());
}

ImageListLookup ImageList::image(int index) const
{
    ImageListLookup result;
    if (!m_available) {
        result.status = ImageListStatus::NotAvailable;
        return result;
    }
    // With three images, 1 to 3 are valid and 3 reads m_images[2]; 0 and 4 leave the result at its
    // NoSuchImage default.
    if (index < 1 || index > m_images.size())
        return result;
    result.status = ImageListStatus::Ok;
    result.image = m_images[index - 1];
    return result;
}

ImageListLookup ImageList::image(const QString &key) const
{
    ImageListLookup result;
    if (!m_available) {
        result.status = ImageListStatus::NotAvailable;
        return result;
    }
    if (key.isEmpty())
        return result;
    // The first match wins: addImage() accepts a duplicate key, but the later image is then
    // reachable by index only.
    for (const ImageListImage &entry : m_images) {
        if (entry.key == key) {
            result.status = ImageListStatus::Ok;
            result.image = entry;
            return result;
        }
    }
    return result;
}

void ImageList::setAvailable(bool available)
{
    m_available = available;
}

bool ImageList::isAvailable() const
{
    return m_available;
}

void ImageList::initProperties()
{
    clear();
    ambientChanged(QStringLiteral("UserMode"));
}

void ImageList::readProperties(const PropertyBag &bag)
{
    m_images.clear();
    // A missing ImageCount gives an empty list. A missing Key, Kind or Picture still adds an
    // entry, so the positions of later images hold.
    const int n = bag.readInt(QStringLiteral("ImageCount"), 0);
    for (int i = 1; i <= n; ++i) {
        ImageListImage entry;
        entry.key = bag.readString(QStringLiteral("Key%1").arg(i), QString());
        entry.kind = bag.readInt(QStringLiteral("Kind%1").arg(i), 0) == 1 ? PictureKind::Icon : PictureKind::Bitmap;
        entry.picture = bag.readPicture(QStringLiteral("Picture%1").arg(i));
        m_images.append(entry);
    }
    ambientChanged(QStringLiteral("UserMode"));
    update();
}

void ImageList::writeProperties(PropertyBag &bag) const
{
    bag.writeProperty(QStringLiteral("ImageCount"), count());
    for (int i = 1; i <= count(); ++i) {
        const ImageListImage &entry = m_images[i - 1];
        bag.writeProperty(QStringLiteral("Key%1").arg(i), entry.key);
        bag.writeProperty(QStringLiteral("Kind%1").arg(i), entry.kind == PictureKind::Icon ? 1 : 0);
        bag.writeProperty(QStringLiteral("Picture%1").arg(i), entry.picture);
    }
}

void ImageList::ambientChanged(const QString &name)
{
    if (name == QLatin1String("UserMode"))
        setVisible(userMode() == UserMode::DesignMode);
}

QSize ImageList::sizeHint() const
{
    return {32, 32};
}

void ImageList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().windowText().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_images.isEmpty() && !m_images.first().picture.isNull())
        painter.drawImage(rect().adjusted(4, 4, -4, -4), m_images.first().picture);
    else
        painter.drawText(rect(), Qt::AlignCenter, QString::number(count()));
}

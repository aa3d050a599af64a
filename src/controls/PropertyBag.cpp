/*
 * Stores named QVariant values as an ordered list of pairs and turns them into JSON and back.
 * Reads and writes find their entry through indexOf(), a linear search, so a key occurs once and
 * keeps its place. The typed reads return the caller's default on a mismatch and note it in
 * m_readErrors, which is mutable because they are const. toJson() and fromJson() work through
 * entryToJson() and entryFromJson(), whose type names must stay in step.
 */
#include "controls/PropertyBag.h"

#include <QBuffer>
#include <QColor>
#include <QJsonObject>

#include <limits>

// Gives the position of key, compared with case, or -1; callers must test for that before they
// index m_values.
int PropertyBag::indexOf(const QString &key) const
{
    for (int i = 0; i < m_values.size(); ++i) {
        if (m_values[i].first == key)
            return i;
    }
    return -1;
}

QVariant PropertyBag::readProperty(const QString &key, const QVariant &defaultValue) const
{
    const int i = indexOf(key);
    return i < 0 ? defaultValue : m_values[i].second;
}

void PropertyBag::writeProperty(const QString &key, const QVariant &value)
{
    // Replacing in place keeps the key's position; a key that was removed and is written again
    // goes to the end.
    const int i = indexOf(key);
    if (i < 0)
        m_values.append({key, value});
    else
        m_values[i].second = value;
}

void PropertyBag::writeProperty(const QString &key, const QVariant &value, const QVariant &defaultValue)
{
    // QVariant can compare equal across numeric types, so the type is checked too: an int 1 is
    // kept when the default is the double 1.0. Removing the key, not just skipping the write,
    // drops a value stored earlier.
    if (value == defaultValue && value.metaType() == defaultValue.metaType())
        remove(key);
    else
        writeProperty(key, value);
}

void PropertyBag::noteReadError(const QString &key, const char *expected) const
{
    const QString entry = key + QStringLiteral(": not ") + QLatin1String(expected);
    // Repeated reads of the same bad value leave one line, such as "Kind1: not a 32-bit integer".
    if (!m_readErrors.contains(entry))
        m_readErrors.append(entry);
}

bool PropertyBag::readBool(const QString &key, bool defaultValue) const
{
    const int i = indexOf(key);
    if (i < 0)
        return defaultValue;
    const QVariant &v = m_values[i].second;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::Double:
        // Any number but zero counts as true, -1 as well as 1; text is not parsed and ends in the
        // default.
        return v.toDouble() != 0;
    default:
        break;
    }
    noteReadError(key, "a Boolean");
    return defaultValue;
}

int PropertyBag::readInt(const QString &key, int defaultValue) const
{
    const int i = indexOf(key);
    if (i < 0)
        return defaultValue;
    const QVariant &v = m_values[i].second;
    bool ok = false;
    qlonglong n = 0;
    if (v.typeId() == QMetaType::Bool) {
        // True is -1 here, with all bits set, not the 1 that a plain conversion would give.
        n = v.toBool() ? -1 : 0;
        ok = true;
    } else if (v.typeId() == QMetaType::QColor) {
        const QColor c = v.value<QColor>();
        // Packs red into the lowest byte: red 16, green 77, blue 123 give 16 + 77 * 256 + 123 *
        // 65536 = 8080656. Alpha is dropped.
        n = c.red() | (c.green() << 8) | (c.blue() << 16);
        ok = true;
    } else if (v.typeId() != QMetaType::QString) {
        // Text does not get here, because toLongLong() would parse a string like "12"; ok stays
        // false for it and the read is noted as an error.
        n = v.toLongLong(&ok);
    }
    // The 64-bit step lets an out-of-range value be seen: 3000000000 is refused here, not wrapped.
    if (ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return int(n);
    noteReadError(key, "a 32-bit integer");
    return defaultValue;
}

double PropertyBag::readDouble(const QString &key, double defaultValue) const
{
    const int i = indexOf(key);
    if (i < 0)
        return defaultValue;
    const QVariant &v = m_values[i].second;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? 0.0 : v.toDouble(&ok);
    if (ok)
        return d;
    noteReadError(key, "a number");
    return defaultValue;
}

QString PropertyBag::readString(const QString &key, const QString &defaultValue) const
{
    const int i = indexOf(key);
    if (i < 0)
        return defaultValue;
    const QVariant &v = m_values[i].second;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return v.toString();
    default:
        break;
    }
    noteReadError(key, "a text");
    return defaultValue;
}

QFont PropertyBag::readFont(const QString &key, const QFont &defaultValue) const
{
    const int i = indexOf(key);
    if (i < 0)
        return defaultValue;
    const QVariant &v = m_values[i].second;
    if (v.typeId() == QMetaType::QFont)
        return v.value<QFont>();
    noteReadError(key, "a font");
    return defaultValue;
}

QImage PropertyBag::readPicture(const QString &key, const QImage &defaultValue) const
{
    const int i = indexOf(key);
    if (i < 0)
        return defaultValue;
    const QVariant &v = m_values[i].second;
    if (v.typeId() == QMetaType::QImage)
        return v.value<QImage>();
    // A stored empty QVariant means "no picture": it gives a null image, not the default, and no
    // read error.
    if (!v.isValid())
        return QImage();
    noteReadError(key, "a picture");
    return defaultValue;
}

bool PropertyBag::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

void PropertyBag::remove(const QString &key)
{
    const int i = indexOf(key);
    if (i >= 0)
        m_values.removeAt(i);
}

QStringList PropertyBag::keys() const
{
    QStringList result;
    for (const auto &entry : m_values)
        result.append(entry.first);
    return result;
}

int PropertyBag::size() const
{
    return int(m_values.size());
}

bool PropertyBag::isEmpty() const
{
    return m_values.isEmpty();
}

void PropertyBag::clear()
{
    // The noted read errors belong to the old values, so they go too.
    m_values.clear();
    m_readErrors.clear();
}

QStringList PropertyBag::readErrors() const
{
    return m_readErrors;
}

static QJsonObject entryToJson(const QString &key, const QVariant &value)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("key"), key);
    QString type;
    QJsonValue json;
    switch (value.typeId()) {
    case QMetaType::Bool:
        type = QStringLiteral("bool");
        json = value.toBool();
        break;
    // Integer types share the tag "int", so a Short comes back from entryFromJson() as an Int.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        type = QStringLiteral("int");
        json = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        type = QStringLiteral("double");
        json = value.toDouble();
        break;
    case QMetaType::QString:
        type = QStringLiteral("string");
        json = value.toString();
        break;
    case QMetaType::QColor:
        type = QStringLiteral("color");
        // HexRgb writes #rrggbb, so an alpha value is not kept.
        json = value.value<QColor>().name(QColor::HexRgb);
        break;
    case QMetaType::QFont:
        type = QStringLiteral("font");
        json = value.value<QFont>().toString();
        break;
    case QMetaType::QImage: {
        type = QStringLiteral("picture");
        const QImage image = value.value<QImage>();
        QByteArray png;
        // A null image is stored as an empty string, which entryFromJson() turns back into a null
        // image.
        if (!image.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        json = QString::fromLatin1(png.toBase64());
        break;
    }
    default:
        type = QStringLiteral("empty");
        json = QJsonValue::Null;
        break;
    }
    entry.insert(QStringLiteral("type"), type);
    entry.insert(QStringLiteral("value"), json);
    return entry;
}

static bool entryFromJson(const QJsonObject &entry, QVariant *value, QString *error)
{
    const QString type = entry.value(QStringLiteral("type")).toString();
    const QJsonValue json = entry.value(QStringLiteral("value"));
    if (type == QLatin1String("bool") && json.isBool()) {
        *value = json.toBool();
    } else if (type == QLatin1String("int") && json.isDouble()) {
        const double d = json.toDouble();
        // JSON numbers arrive as double. The round trip through qint64 rejects fractions, as 2.5
        // becomes 2.0, and the limits reject whole numbers beyond int.
        if (d != double(qint64(d)) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
            *error = QStringLiteral("is not a 32-bit integer");
            return false;
        }
        *value = int(d);
    } else if (type == QLatin1String("double") && json.isDouble()) {
        *value = json.toDouble();
    } else if (type == QLatin1String("string") && json.isString()) {
        *value = json.toString();
    } else if (type == QLatin1String("color") && json.isString()) {
        const QColor colour(json.toString());
        if (!colour.isValid()) {
            *error = QStringLiteral("is not a colour");
            return false;
        }
        *value = colour;
    } else if (type == QLatin1String("font") && json.isString()) {
        QFont font;
        if (!font.fromString(json.toString())) {
            *error = QStringLiteral("is not a font description");
            return false;
        }
        *value = font;
    } else if (type == QLatin1String("picture") && json.isString()) {
        const QByteArray png = QByteArray::fromBase64(json.toString().toLatin1());
        QImage image;
        if (!png.isEmpty() && !image.loadFromData(png, "PNG")) {
            *error = QStringLiteral("is not a PNG picture");
            return false;
        }
        *value = image;
    } else if (type == QLatin1String("empty")) {
        *value = QVariant();
    } else {
        *error = QStringLiteral("has the unknown type or a value not of type \"%1\"").arg(type);
        return false;
    }
    return true;
}

QJsonArray PropertyBag::toJson() const
{
    QJsonArray entries;
    for (const auto &entry : m_values)
        entries.append(entryToJson(entry.first, entry.second));
    return entries;
}

bool PropertyBag::fromJson(const QJsonArray &entries, PropertyBag *bag, QString *error)
{
    // Clearing first and filling a local result means that a failure at a later entry leaves bag
    // empty, not half filled.
    bag->clear();
    PropertyBag result;
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QString key = entry.value(QStringLiteral("key")).toString();
        // toObject() and toString() give empty results for a wrong JSON type, so an entry that is
        // no object fails here too. The message counts from 1.
        if (key.isEmpty()) {
            *error = QStringLiteral("property %1 has no key").arg(i + 1);
            return false;
        }
        QVariant value;
        QString why;
        if (!entryFromJson(entry, &value, &why)) {
            *error = QStringLiteral("property \"%1\" %2").arg(key, why);
            return false;
        }
        // A repeated key overwrites the earlier value and keeps the earlier position.
        result.writeProperty(key, value);
    }
    *bag = result;
    return true;
}

bool operator==(const PropertyBag &a, const PropertyBag &b)
{
    // Order counts: the same keys written in another order compare unequal. Read errors are not
    // compared.
    return a.m_values == b.m_values;
}

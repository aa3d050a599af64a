#pragma once

#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The named values a hosted control stores with its form.
//
// Keys keep the order of their first write, so a file lists them in the order the
// control wrote them. A write that names a default leaves a value equal to it out of the
// bag (a reader gets it back from its own default); a write without a default always
// stores the value. Values are bool, 32-bit int, double, text, QColor, QFont, QImage
// (a picture) or an empty QVariant (no object).
class PropertyBag
{
public:
    // The stored value, or defaultValue when the key is missing.
    QVariant readProperty(const QString &key, const QVariant &defaultValue = {}) const;
    // Stores value under key, always.
    void writeProperty(const QString &key, const QVariant &value);
    // Stores value under key, or removes the key when value equals defaultValue.
    void writeProperty(const QString &key, const QVariant &value, const QVariant &defaultValue);

    // Typed reads: the default when the key is missing; when the stored value cannot be
    // taken as that type the default too, and the key is listed in readErrors().
    bool readBool(const QString &key, bool defaultValue) const;
    int readInt(const QString &key, int defaultValue) const;
    double readDouble(const QString &key, double defaultValue) const;
    QString readString(const QString &key, const QString &defaultValue) const;
    QFont readFont(const QString &key, const QFont &defaultValue) const;
    QImage readPicture(const QString &key, const QImage &defaultValue = {}) const;

    bool contains(const QString &key) const;
    void remove(const QString &key);
    QStringList keys() const;
    int size() const;
    bool isEmpty() const;
    void clear();

    // Keys whose stored value a typed read could not use, with what was expected.
    QStringList readErrors() const;

    // One entry per key, in order: {"key": ..., "type": ..., "value": ...}.
    QJsonArray toJson() const;
    // Fails (returns false and sets *error) on an entry without a key, with an unknown type
    // or with a value that does not fit its type; the bag is then left empty.
    static bool fromJson(const QJsonArray &entries, PropertyBag *bag, QString *error);

    friend bool operator==(const PropertyBag &a, const PropertyBag &b);

private:
    int indexOf(const QString &key) const;
    void noteReadError(const QString &key, const char *expected) const;

    QList<QPair<QString, QVariant>> m_values;
    mutable QStringList m_readErrors;
};

#pragma once

#include "controls/PropertyBag.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One control of a saved form: its instance name, its class and its stored properties.
struct StoredControl
{
    QString name;
    QString className;
    PropertyBag properties;

    friend bool operator==(const StoredControl &, const StoredControl &) = default;
};

// The outcome of reading a form file: the controls, or why none could be read.
struct FormFileResult
{
    bool ok = false;
    QString error;
    QList<StoredControl> controls;
};

// The form file: a JSON document
//   {"format": "dtr-controls-form", "version": 1,
//    "controls": [{"name": ..., "class": ..., "properties": [{"key", "type", "value"}, ...]}]}
// with the property types of PropertyBag::toJson.
class FormFile
{
public:
    static QByteArray toJson(const QList<StoredControl> &controls);
    // Fails on text that is not such a document; nothing partial is returned.
    static FormFileResult fromJson(const QByteArray &json);

    // Writes through a temporary file, so a failed save leaves the old file intact.
    // Returns false with *error set when the file cannot be written.
    static bool save(const QString &path, const QList<StoredControl> &controls, QString *error);
    // Fails when the file cannot be read or is not a form file.
    static FormFileResult load(const QString &path);
};

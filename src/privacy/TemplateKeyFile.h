#pragma once

#include "privacy/TemplateKey.h"

#include <QString>

// The site key's file: one line of 64 hexadecimal digits. It follows the password file's rules:
// a plain file that only its owner may read (mode 0600 or stricter), anything else is refused.
// An empty file means no key (the package leaves one for the kiosk's credential).
struct TemplateKeyRead
{
    TemplateKey key;   // not valid when the file is empty
    QString error;     // never contains the key
    bool ok() const { return error.isEmpty(); }
};

TemplateKeyRead readTemplateKeyFile(const QString &path);
// The systemd credential of that name ($CREDENTIALS_DIRECTORY/name); no key and no error when the
// service has no such credential.
TemplateKeyRead readTemplateKeyCredential(const QString &name);
// Writes key to a new file (never over an existing one), readable by its owner alone; an error text
// or empty.
QString writeNewTemplateKeyFile(const QString &path, const TemplateKey &key);
// Where the key of an embedded database file lives when no key file is named: beside it.
QString templateKeyBeside(const QString &databaseFile);

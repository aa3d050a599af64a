#pragma once

#include "privacy/TemplateProtection.h"

#include <QList>
#include <QString>
#include <memory>

// The site keys a program is given, found the same way by every program:
//   1. the key file named by the settings (TemplateKeyFile), else
//   2. the systemd credential dtr-template-key (the kiosk service's), else
//   3. for an embedded database file, the key file beside it (FILE.key), when there is one.
// The credential dtr-template-key-previous adds the key being replaced during a rotation.
struct TemplateKeyRing
{
    std::shared_ptr<const TemplateProtection> protection;   // never null; holds no key when none was found
    QString error;   // a key named but unreadable; never contains a key
    bool ok() const { return error.isEmpty(); }
};

TemplateKeyRing loadTemplateKeys(const QString &keyFile, const QString &embeddedFile,
                                 const QList<TemplateKey> &extraKeys = {});

// Empty when protection opens every key the database's sealed rows use (inUse); otherwise the
// reason a program must not go on (it would take every sealed finger for unregistered).
QString missingTemplateKey(const TemplateProtection &protection, const QList<quint32> &inUse);

#pragma once

#include <QString>

struct SecretReadResult
{
    QString secret;
    QString error;   // never contains the secret
    bool ok() const { return error.isEmpty(); }
};

// Reads a secret from a file that only its owner may read: a file that the
// group or others can read is refused, as libpq does with .pgpass. One line;
// the line break at its end is not part of the secret.
SecretReadResult readOwnerOnlySecret(const QString &path);

// Reads the systemd credential of that name ($CREDENTIALS_DIRECTORY/name);
// an empty secret and no error when the service has no such credential.
SecretReadResult readSystemdCredential(const QString &name);

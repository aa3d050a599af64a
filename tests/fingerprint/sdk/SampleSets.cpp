/*
 * Tries the environment variable's folder before the shared one, taking the first that exists and
 * contains fvc2002-db1b.
 */
#include "fingerprint/sdk/SampleSets.h"

#include <QDir>

QString sampleSetsDir()
{
    const QStringList candidates{qEnvironmentVariable("DTR_FINGERPRINTS_DIR"), QStringLiteral("/work/shared/fingerprints")};
    for (const QString &c : candidates)
        if (!c.isEmpty() && QDir(c).exists(QStringLiteral("fvc2002-db1b")))
            return QDir(c).absolutePath();
    return {};
}

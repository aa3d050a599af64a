#include "database/SecretMemory.h"

#include <cstring>
#include <sys/prctl.h>

namespace SecretMemory {

void keepOutOfCoreDumps()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void wipe(QString &secret)
{
    // data() detaches a shared string, and a detached copy is not the one to clear: only
    // a string that alone holds its characters is overwritten in place.
    if (!secret.isEmpty() && !secret.isDetached()) {
        secret.clear();
        return;
    }
    if (!secret.isEmpty())
        ::explicit_bzero(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

void wipe(QByteArray &secret)
{
    if (!secret.isEmpty() && !secret.isDetached()) {
        secret.clear();
        return;
    }
    if (!secret.isEmpty())
        ::explicit_bzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

} // namespace SecretMemory

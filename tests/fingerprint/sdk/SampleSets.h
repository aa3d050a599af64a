#pragma once

#include <QString>

// Folder of the real fingerprint sample sets: $DTR_FINGERPRINTS_DIR, else the shared folder;
// empty when neither exists (tests then skip).
QString sampleSetsDir();

#define REQUIRE_SAMPLE_SETS(dir)                                                                    \
    const QString dir = sampleSetsDir();                                                            \
    if (dir.isEmpty())                                                                              \
    GTEST_SKIP() << "real fingerprint sets not found (set DTR_FINGERPRINTS_DIR)"

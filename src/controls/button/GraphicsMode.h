#pragma once

#include <QString>

#include <optional>

// The operating system's version record as the graphics-mode choice reads it.
struct OsVersion {
    int platformId = 0;
    int major = 0;
    int minor = 0;
};

namespace GraphicsMode {

// The running system's version: on Linux the kernel release ("6.1.0-...")
// gives major and minor, with platform id 2. Nothing when it cannot be read.
std::optional<OsVersion> readOsVersion();

// "platform.major.minor", the text the mode table is keyed by.
QString versionText(const OsVersion &version);

// 1 (compatible) for "2.4.0", 2 (advanced) for "2.3.51", 0 for every other
// text and when the version is unknown.
int modeForVersion(const std::optional<OsVersion> &version);

} // namespace GraphicsMode

// The automatic graphics mode for the running system; 0 when its version
// cannot be read.
int DefaultGraphicsMode();

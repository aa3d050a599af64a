#pragma once

#include <QString>

#include <sys/types.h>

// Which file a path names at one moment (device and inode), so that a session can tell that
// the file it opened was deleted, moved away or replaced by another file at the same path.
class EmbeddedFileIdentity
{
public:
    // The file at path now; invalid when nothing is there.
    static EmbeddedFileIdentity of(const QString &path);

    bool isValid() const { return m_valid; }
    // True when both name the same existing file.
    bool sameFileAs(const EmbeddedFileIdentity &other) const
    {
        return m_valid && other.m_valid && m_device == other.m_device && m_inode == other.m_inode;
    }

private:
    bool m_valid = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

#pragma once

#include <QString>

// Outcome of a platform operation: success, or a description for the user.
class PlatformStatus
{
public:
    static PlatformStatus success() { return PlatformStatus(); }
    static PlatformStatus failure(const QString &description)
    {
        PlatformStatus status;
        status.m_failed = true;
        status.m_description = description;
        return status;
    }

    bool ok() const { return !m_failed; }
    const QString &description() const { return m_description; }

private:
    bool m_failed = false;
    QString m_description;
};

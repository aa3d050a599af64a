#pragma once

#include <QString>

// Outcome of an operation that can fail towards its caller (a database access,
// a platform adapter, a start-up step): success, or a description of what went
// wrong for the user. Nothing throws across these boundaries.
class Status
{
public:
    static Status success() { return Status(); }
    // A failure always carries a description: a source that gives none (some
    // database drivers) reads "Unknown database error.".
    static Status failure(const QString &description)
    {
        Status status;
        status.m_failed = true;
        status.m_description = description.isEmpty() ? QStringLiteral("Unknown database error.") : description;
        return status;
    }

    bool ok() const { return !m_failed; }
    const QString &description() const { return m_description; }

private:
    bool m_failed = false;
    QString m_description;
};

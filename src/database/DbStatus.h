#pragma once

#include <QString>

// Outcome of a database access: success, or the database's own description of
// what went wrong. Nothing throws across the database boundary.
class DbStatus
{
public:
    static DbStatus success() { return DbStatus(); }
    static DbStatus failure(const QString &description)
    {
        DbStatus status;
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

// A value read from the database together with the status of the access.
template <class T>
struct DbResult
{
    T value{};
    DbStatus status;

    bool ok() const { return status.ok(); }
    static DbResult failure(const QString &description) { return DbResult{T{}, DbStatus::failure(description)}; }
};

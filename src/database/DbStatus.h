#pragma once

#include "common/Status.h"

// The database layer's name for the shared outcome type.
using DbStatus = Status;

// A value read from the database together with the status of the access.
template <class T>
struct DbResult
{
    T value{};
    DbStatus status;

    bool ok() const { return status.ok(); }
    static DbResult failure(const QString &description) { return DbResult{T{}, DbStatus::failure(description)}; }
};

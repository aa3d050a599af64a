#pragma once

#include "database/embedded/EmbeddedConnection.h"
#include "database/embedded/EmbeddedSchema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// An embedded file as an earlier release made it, before the schema history: the base schema
// (version 1), without RegisteredAt for version 0, and none of the later steps' tables. Replaces
// whatever is at path; empty when it cannot be made.
inline std::unique_ptr<EmbeddedConnection> makeOldPayrollFile(const QString &path, int version)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    {
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly))
            return nullptr;
    }
    auto opened = EmbeddedConnection::open(path, QStringLiteral("kiosk-01"));
    if (!opened.ok())
        return nullptr;
    QStringList statements = EmbeddedSchema::statements();
    if (version == 0)
        statements << QStringLiteral("ALTER TABLE tbcFingerPrint DROP COLUMN RegisteredAt");
    for (const QString &statement : statements) {
        QSqlQuery q(opened.value->database());
        if (!q.exec(statement))
            return nullptr;
    }
    return std::move(opened.value);
}

#pragma once

// Schema step 002 (the punch identity) applied to a test database by hand, for the fixtures that
// make their databases without the step runner.
#include "database/DbSession.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

inline QStringList punchIdentityStatements(const QString &backend)
{
    QFile file(QStringLiteral(DTR_SQL_DIR "/%1/steps/002-punch-identity.sql").arg(backend));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ServerSchema::splitStatements(QString::fromUtf8(file.readAll()));
}

inline DbStatus applyPunchIdentityStep(ServerConnection &server)
{
    return ServerSchema::install(server, punchIdentityStatements(QStringLiteral("postgresql")));
}

// An embedded file: false with SQLite's text in *error.
inline bool applyPunchIdentityStep(QSqlDatabase db, QString *error)
{
    const QStringList statements = punchIdentityStatements(QStringLiteral("sqlite"));
    if (statements.isEmpty()) {
        *error = QStringLiteral("step 002 not found");
        return false;
    }
    for (const QString &statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

/*
 * Brings a test database's correction and audit tables to an empty start. A count on the audit
 * table decides the route: where it succeeds, the server's rows are cleared and an embedded
 * database is left as it is; where it fails, the backend's own step script is split and run one
 * statement at a time. The first failing statement ends the work and is reported to the caller.
 */
#include "database/contract/CorrectionTables.h"

#include "database/server/ServerSchema.h"

#include <QDir>
#include <QFile>

namespace CorrectionTables {

DbStatus prepare(DbSession &session, bool embedded)
{
    // Success alone matters, not the number: zero rows still means present, while a query on a
    // missing table fails.
    const bool present = session.query(QStringLiteral("SELECT count(*) FROM tbcAuditEntry"), {}).ok();
    if (present) {
        if (embedded)
            return DbStatus::success(); // a new file each time
        // The server's database lives for the whole run: empty the tables, keep the setting's row.
        for (const char *command :
             {"TRUNCATE tbcCorrectionApproval, tbcPeriodUnlock, tbcAuditEntry, tbcOfficeSetting, "
              "tbcLockedPeriod, tbcPunchCorrection RESTART IDENTITY",
              "INSERT INTO tbcOfficeSetting (Name, Value) VALUES ('CorrectionApproval', 'off')"}) {
            // The TRUNCATE takes the setting's row as well, so the INSERT has to come second.
            const auto done = session.query(QString::fromLatin1(command), {});
            if (!done.ok())
                return done.status;
        }
        return DbStatus::success();
    }
    const QDir steps(QStringLiteral(DTR_SQL_DIR "/%1/steps").arg(embedded ? "sqlite" : "postgresql"));
    QFile script(steps.filePath(QStringLiteral("003-corrections-audit.sql")));
    if (!script.open(QIODevice::ReadOnly))
        return DbStatus::failure(QStringLiteral("cannot read %1").arg(script.fileName()));
    for (const QString &statement : ServerSchema::splitStatements(QString::fromUtf8(script.readAll()))) {
        const auto done = session.query(statement, {});
        if (!done.ok())
            return DbStatus::failure(statement + QStringLiteral(": ") + done.status.description());
    }
    return DbStatus::success();
}

} // namespace CorrectionTables

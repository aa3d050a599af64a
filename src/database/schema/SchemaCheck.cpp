/*
 * Decides at program start whether the database's schema version suits this program. The version
 * and its steps come from SchemaHistory::read, whose failure is passed on with a prefix; the
 * result is either success or the message to show.
 */
#include "database/schema/SchemaCheck.h"

#include "database/schema/SchemaHistory.h"
#include "database/schema/SchemaSteps.h"

namespace SchemaCheck {

DbStatus check(DbSession &session, DatabaseSettings::Kind kind, int newestKnown)
{
    const DbResult<SchemaHistory> history = SchemaHistory::read(session, kind);
    if (!history.ok())
        return DbStatus::failure(QStringLiteral("The PAYROLL database cannot be used: %1").arg(history.status.description()));
    const int version = history.value.version;
    if (version < newestKnown)
        return DbStatus::failure(QStringLiteral("The PAYROLL database is at schema version %1; this program needs "
                                                "version %2. Run dtr-admin upgrade.")
                                     .arg(version)
                                     .arg(newestKnown));
    // Versions above newestKnown are judged one by one: with newestKnown 5, an additive step 6
    // passes, but a step 7 that is not additive refuses the database and is named. Without history
    // rows the loop has nothing to check.
    for (const SchemaHistory::Entry &entry : history.value.entries) {
        if (entry.version > newestKnown && !entry.additive)
            return DbStatus::failure(
                QStringLiteral("The PAYROLL database is at schema version %1, newer than this program knows (%2): "
                               "step %3 (%4) changes what this program uses. Install this program's newer release.")
                    .arg(version)
                    .arg(newestKnown)
                    .arg(entry.version)
                    .arg(entry.description));
    }
    return DbStatus::success();
}

DbStatus check(DbSession &session, DatabaseSettings::Kind kind)
{
    return check(session, kind, SchemaSteps::newestVersion());
}

} // namespace SchemaCheck

#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbStatus.h"
#include "database/schema/SchemaStep.h"

#include <QList>

class DbSession;

// The audit entry of each schema step dtr-admin upgrade applies, written in the step's own
// transaction. Steps applied before the audit trail exists are recorded with the first step that
// finds it (the one creating it, or a later one), so that every step of the run has its entry.
class UpgradeAudit
{
public:
    UpgradeAudit(DbSession &session, DatabaseSettings::Kind kind, QString computer);

    // For SchemaUpgrade::setAfterStep: inside the step's transaction.
    DbStatus afterStep(const SchemaStep &step);

private:
    DbResult<bool> trailExists();
    DbStatus write(const SchemaStep &step);

    DbSession &m_session;
    DatabaseSettings::Kind m_kind;
    QString m_computer;
    QList<SchemaStep> m_unrecorded;
};

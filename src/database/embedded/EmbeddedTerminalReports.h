#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QSqlDatabase>
#include <QStringList>

// The embedded bodies of the procedures a kiosk reports itself through: its heartbeat and the
// attempts it refused. Same arguments, checks and messages as the server procedures of step 006.
class EmbeddedTerminalReports
{
public:
    EmbeddedTerminalReports(QSqlDatabase db, QString hostName);

    // proc_TIMEKEEPING_TerminalHeartbeat: version, started, reader state, reader device, kiosk
    // time, backlog, oldest kept punch, last punch, interval (seconds). Fails for a computer that
    // is not a registered terminal, a value of the wrong form, or with SQLite's text.
    DbResult<DbRecordSet> heartbeat(const QStringList &arguments);
    // proc_TIMEKEEPING_RecordRefusedAttempt: attempt time, number typed, transaction, reason.
    // Fails as heartbeat does, and for a reason that is not one of the table's.
    DbResult<DbRecordSet> refusedAttempt(const QStringList &arguments);

private:
    DbResult<QString> callingTerminal();

    QSqlDatabase m_db;
    QString m_hostName;
};

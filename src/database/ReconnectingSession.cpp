#include "database/ReconnectingSession.h"

ReconnectingSession::ReconnectingSession(std::unique_ptr<DbSession> first, Opener reopen, int retryPauseMs)
    : m_session(std::move(first)), m_reopen(std::move(reopen)), m_retryPauseMs(retryPauseMs)
{
    // The kind of database never changes between sessions: its clock query and locality are kept.
    if (m_session) {
        m_serverTimeQuery = m_session->serverTimeQuery();
        m_serverClockIsLocal = m_session->serverClockIsLocal();
    }
}

DbSession *ReconnectingSession::session(DbStatus *reason)
{
    if (m_session && (m_session->isOpen() || m_inTransaction))
        return m_session.get();
    if (m_lastFailedOpen.isValid() && m_lastFailedOpen.elapsed() < m_retryPauseMs) {
        *reason = DbStatus::failure(m_lastOpenError);
        return nullptr;
    }
    // The broken session goes first: a server may count its sign-ons, and an embedded file is let go.
    m_session.reset();
    DbResult<std::unique_ptr<DbSession>> opened = m_reopen ? m_reopen()
                                                           : DbResult<std::unique_ptr<DbSession>>::failure({});
    if (!opened.ok() || !opened.value) {
        m_lastOpenError = opened.ok() ? QStringLiteral("The database connection is not open.")
                                      : opened.status.description();
        m_lastFailedOpen.start();
        *reason = DbStatus::failure(m_lastOpenError);
        return nullptr;
    }
    m_lastFailedOpen.invalidate();
    m_session = std::move(opened.value);
    if (m_serverTimeQuery.isEmpty()) {
        m_serverTimeQuery = m_session->serverTimeQuery();
        m_serverClockIsLocal = m_session->serverClockIsLocal();
    }
    ++m_reconnections;
    return m_session.get();
}

DbResult<DbRecordSet> ReconnectingSession::callProcedure(const QString &name, const QStringList &arguments)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->callProcedure(name, arguments) : DbResult<DbRecordSet>{DbRecordSet(), reason};
}

DbStatus ReconnectingSession::executeProcedure(const QString &name, const QStringList &arguments)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->executeProcedure(name, arguments) : reason;
}

DbResult<DbRecordSet> ReconnectingSession::callAsThisComputer(const QString &name, const QStringList &arguments,
                                                              bool readRows)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->callAsThisComputer(name, arguments, readRows) : DbResult<DbRecordSet>{DbRecordSet(), reason};
}

DbResult<DbRecordSet> ReconnectingSession::query(const QString &commandText, const QVariantList &values)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->query(commandText, values) : DbResult<DbRecordSet>{DbRecordSet(), reason};
}

DbStatus ReconnectingSession::forEachRow(const QString &commandText, const QVariantList &values,
                                        const std::function<bool(const QVariantList &row)> &visit)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    return db ? db->forEachRow(commandText, values, visit) : reason;
}

DbStatus ReconnectingSession::inTransaction(const std::function<DbStatus()> &work)
{
    DbStatus reason;
    DbSession *db = session(&reason);
    if (!db)
        return reason;
    // The work's own accesses stay on this session, broken or not: a transaction never spans two.
    m_inTransaction = true;
    const DbStatus status = db->inTransaction(work);
    m_inTransaction = false;
    return status;
}

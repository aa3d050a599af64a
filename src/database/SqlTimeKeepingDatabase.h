#pragma once

#include "database/ConnectionRule.h"
#include "database/TimeKeepingDatabase.h"

class DbSession;

// The time-keeping operations on whatever connection the connection rule gives
// at the moment of each access.
class SqlTimeKeepingDatabase : public TimeKeepingDatabase
{
public:
    explicit SqlTimeKeepingDatabase(ConnectionRule rule);

    DbResult<DbRecordSet> searchComputerName() override;
    DbResult<DbRecordSet> serverDateTime() override;
    bool serverClockIsLocal() const override;
    DbResult<DbRecordSet> getEmployeeLogs2(const QString &empNum, const QString &fromDate,
                                           const QString &toDate) override;
    DbResult<DbRecordSet> lookupEmployee(EmployeeTable table, EmployeeKey key, const QString &empNum) override;
    DbResult<DbRecordSet> getEmployeeLastHandPunch(const QString &empNum) override;
    DbStatus saveHandPunch(const HandPunch &punch) override;
    DbResult<bool> handPunchStored(const QString &punchId) override;
    PunchDelivery deliverHandPunch(const HandPunch &punch) override;
    DbStatus dtrInqueryInitialized(const QString &empNum, const QString &fromDate, const QString &toDate) override;
    DbResult<DbRecordSet> dtrInquery(const QString &empNum) override;
    DbResult<DbRecordSet> fingerPrints(const QString &empNum) override;

private:
    DbSession *connection() const;
    DbResult<DbRecordSet> call(const QString &procedure, const QStringList &arguments);
    DbStatus execute(const QString &procedure, const QStringList &arguments);
    // For the procedures that tell the calling computer from the connection.
    DbResult<DbRecordSet> callAsThisComputer(const QString &procedure, const QStringList &arguments, bool readRows);

    // Whether the database has the punch identity (schema step 002), learnt before the first save
    // with an id; until it is known nothing is sent.
    enum class Identity { Unknown, Present, Missing };
    DbStatus learnIdentity();
    PunchDelivery deliverWithId(const HandPunch &punch);
    // Without the punch identity: a failure that leaves the database answering is a refusal.
    PunchDelivery deliverWithoutId(const HandPunch &punch);
    // The reconnection count of the kiosk's reconnecting session (-1 for any other session).
    int reconnections() const;

    ConnectionRule m_rule;
    Identity m_identity = Identity::Unknown;
};

#include "database/SqlTimeKeepingDatabase.h"

#include "database/DbSession.h"

namespace {
const QString kNoConnection = QStringLiteral("The database connection is not open.");
}

SqlTimeKeepingDatabase::SqlTimeKeepingDatabase(ConnectionRule rule) : m_rule(std::move(rule)) {}

DbSession *SqlTimeKeepingDatabase::connection() const
{
    DbSession *connection = m_rule.connection();
    return connection && connection->isOpen() ? connection : nullptr;
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::call(const QString &procedure, const QStringList &arguments)
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    return db->callProcedure(procedure, arguments);
}

DbStatus SqlTimeKeepingDatabase::execute(const QString &procedure, const QStringList &arguments)
{
    DbSession *db = connection();
    if (!db)
        return DbStatus::failure(kNoConnection);
    return db->executeProcedure(procedure, arguments);
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::callAsThisComputer(const QString &procedure, const QStringList &arguments,
                                                                 bool readRows)
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    return db->callAsThisComputer(procedure, arguments, readRows);
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::searchComputerName()
{
    return callAsThisComputer(QStringLiteral("proc_TIMEKEEPING_Search_ComputerName"), {}, true);
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::serverDateTime()
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    return db->query(db->serverTimeQuery(), {});
}

bool SqlTimeKeepingDatabase::serverClockIsLocal() const
{
    DbSession *db = connection();
    return db && db->serverClockIsLocal();
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::getEmployeeLogs2(const QString &empNum, const QString &fromDate,
                                                               const QString &toDate)
{
    return call(QStringLiteral("proc_TIMEKEEPING_GetEmployeeLogs2"),
                {empNum, QString(""), QString(""), QString(""), fromDate, toDate, QString("")});
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::lookupEmployee(EmployeeTable table, EmployeeKey key,
                                                             const QString &empNum)
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    // Table and column come from fixed names; the number is bound.
    const QString tableName = table == EmployeeTable::tbpMaster ? QStringLiteral("tbpMaster")
                                                                 : QStringLiteral("tbcMaster");
    const QString keyColumn = key == EmployeeKey::empnum ? QStringLiteral("empnum") : QStringLiteral("MachineNum");
    const QString text = QStringLiteral("SELECT A.*, COALESCE(B.Description, '') AS Department FROM %1 A "
                                        "LEFT OUTER JOIN tbcDepartment B ON A.DepartmentCode = B.Code "
                                        "WHERE A.%2 = ?")
                             .arg(tableName, keyColumn);
    return db->query(text, {empNum});
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::getEmployeeLastHandPunch(const QString &empNum)
{
    return call(QStringLiteral("proc_TIMEKEEPING_GetEmployeeLastHandPunch"), {empNum});
}

DbStatus SqlTimeKeepingDatabase::saveHandPunch(const HandPunch &punch)
{
    return execute(QStringLiteral("proc_TIMEKEEPING_SaveHandPunch"),
                   {punch.empNum, punch.dateTime, punch.transType, punch.controlCode, punch.terminal});
}

DbStatus SqlTimeKeepingDatabase::dtrInqueryInitialized(const QString &empNum, const QString &fromDate,
                                                       const QString &toDate)
{
    return callAsThisComputer(QStringLiteral("proc_TIMEKEEPING_DTRInquery_Initialized"), {empNum, fromDate, toDate}, false)
        .status;
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::dtrInquery(const QString &empNum)
{
    return callAsThisComputer(QStringLiteral("proc_TIMEKEEPING_DTRInquery"), {empNum}, true);
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::fingerPrints(const QString &empNum)
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    return db->query(QStringLiteral("SELECT * FROM tbcFingerPrint WHERE empnum = ?"), {empNum});
}

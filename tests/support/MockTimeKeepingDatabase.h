/*
 * Replaces the payroll database in tests: each query is a gMock method whose answer the test
 * chooses, and rowsOf() builds the successful results to return from them.
 */
#pragma once

#include "database/TimeKeepingDatabase.h"

#include <gmock/gmock.h>

class MockTimeKeepingDatabase : public TimeKeepingDatabase
{
public:
    MOCK_METHOD(DbResult<DbRecordSet>, searchComputerName, (), (override));
    MOCK_METHOD(DbResult<DbRecordSet>, serverDateTime, (), (override));
    MOCK_METHOD(bool, serverClockIsLocal, (), (const, override));
    MOCK_METHOD(DbResult<DbRecordSet>, getEmployeeLogs2, (const QString &, const QString &, const QString &), (override));
    MOCK_METHOD(DbResult<DbRecordSet>, lookupEmployee, (EmployeeTable, EmployeeKey, const QString &), (override));
    MOCK_METHOD(DbResult<DbRecordSet>, getEmployeeLastHandPunch, (const QString &), (override));
    MOCK_METHOD(DbStatus, saveHandPunch, (const HandPunch &), (override));
    MOCK_METHOD(DbResult<bool>, handPunchStored, (const QString &), (override));
    MOCK_METHOD(DbStatus, dtrInqueryInitialized, (const QString &, const QString &, const QString &), (override));
    MOCK_METHOD(DbResult<DbRecordSet>, dtrInquery, (const QString &), (override));
    MOCK_METHOD(DbResult<DbRecordSet>, fingerPrints, (const QString &), (override));
};

/* Each row gives its values in the order of columns. An empty list of rows is still a success,
   which is how a test tells "nothing found" from a query that failed. */
inline DbResult<DbRecordSet> rowsOf(QStringList columns, QList<QVariantList> rows)
{
    return {DbRecordSet(std::move(columns), std::move(rows)), DbStatus::success()};
}

#pragma once

#include "database/DbSession.h"
#include "database/DbStatus.h"

#include <QString>
#include <QVariantList>
#include <memory>

// A PAYROLL database that the contract suite runs against: the embedded file
// always, a PostgreSQL server whenever DTR_TEST_PG_HOST, DTR_TEST_PG_PORT,
// DTR_TEST_PG_USER and DTR_TEST_PG_PASSWORD name one (scripts/with-postgres).
class PayrollUnderTest
{
public:
    virtual ~PayrollUnderTest() = default;

    // Null (with the reason in *why) when the backend is not available here.
    static std::unique_ptr<PayrollUnderTest> make(const QString &kind, QString *why);

    // Empties every table; the schema and procedures stay.
    virtual DbStatus reset() = 0;
    // A new session whose computer is known by hostName.
    virtual DbResult<std::unique_ptr<DbSession>> open(const QString &hostName) = 0;
};

// The server named by the environment; false when none is given.
struct TestServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;

    static bool fromEnvironment(TestServer *server);
};

#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

// One open session on a PAYROLL database: the embedded file or a server. The
// stored procedures are reached by name with text arguments; the bodies live
// in the database (on a server) or in the embedded backend.
class DbSession
{
public:
    virtual ~DbSession() = default;

    // False once the session is closed or was never opened.
    virtual bool isOpen() const = 0;

    // Runs the procedure and returns the rows of its result; fails with the database's text.
    virtual DbResult<DbRecordSet> callProcedure(const QString &name, const QStringList &arguments) = 0;

    // Runs the procedure for its effect only; fails with the database's text.
    virtual DbStatus executeProcedure(const QString &name, const QStringList &arguments) = 0;

    // Runs the procedure as callProcedure (readRows) or executeProcedure does, for the procedures
    // that tell the calling computer from the connection itself (its terminal rows, its own time
    // record). A session whose connection does not carry the computer's name hands it over within
    // the call's own transaction.
    virtual DbResult<DbRecordSet> callAsThisComputer(const QString &name, const QStringList &arguments, bool readRows)
    {
        if (readRows)
            return callProcedure(name, arguments);
        return {DbRecordSet(), executeProcedure(name, arguments)};
    }

    // Runs fixed command text with every value bound as a parameter; fails with the database's text.
    virtual DbResult<DbRecordSet> query(const QString &commandText, const QVariantList &values) = 0;

    // Runs fixed command text as query() does and hands each row to visit (null values as invalid
    // QVariants), so that a long result need not be held whole; visit returns false to stop early,
    // which is no failure. Rows already visited stay visited when a failure follows.
    virtual DbStatus forEachRow(const QString &commandText, const QVariantList &values,
                                const std::function<bool(const QVariantList &row)> &visit)
    {
        const DbResult<DbRecordSet> result = query(commandText, values);
        if (!result.ok())
            return result.status;
        for (const QVariantList &row : result.value.rows())
            if (!visit(row))
                break;
        return DbStatus::success();
    }

    // The command text that returns one row with the server's local date and time in column ServerDateTime.
    virtual QString serverTimeQuery() const = 0;

    // True when the "server" clock is this computer's own clock (the embedded file).
    virtual bool serverClockIsLocal() const = 0;

    // Runs work in one transaction: committed when work succeeds, rolled back when it fails, so
    // that the work either completes or changes nothing. Fails with work's status or the
    // database's text; a session that cannot hold a transaction fails without running work.
    virtual DbStatus inTransaction(const std::function<DbStatus()> &work)
    {
        (void)work;
        return DbStatus::failure(QStringLiteral("This connection cannot hold a transaction."));
    }
};

/*
 * Gives each test a running PostgreSQL server with an installed PAYROLL database, two employees, a
 * journal path and an opener for kiosk connections. SetUp builds these in order, and the helpers
 * depend on it having finished. Punches travel from the journal through a forwarder made by
 * makeForwarder, which gets its database sessions from openKioskSession. The separate payroll
 * connection is used for setup and for reading back with storedPunches what reached the server, so
 * the checks do not go through the kiosk's own connection.
 */
#pragma once

// A PostgreSQL server of the test's own (stopped and started by the test) with the PAYROLL schema
// and the punch identity, one employee, a kiosk's punch journal in a private folder, and the
// kiosk's own connection as the program opens it.
#include "database/DatabaseOpener.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "kiosk/offline/KeptPunches.h"
#include "kiosk/offline/PunchForwarder.h"
#include "kiosk/offline/PunchJournal.h"
#include "kiosk/PunchRecording.h"
#include "platform/LocalClock.h"
#include "support/TestServers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class SettableClock : public LocalClock
{
public:
    // Until a test sets current, it is an invalid date and the real time is returned. Once set,
    // time stands still until the test changes it.
    QDateTime now() const override { return current.isValid() ? current : QDateTime::currentDateTime(); }
    QDateTime current;
};

class OfflineServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DatabaseSettings shared;
        // The given server only decides whether the test runs at all; the work is done on the
        // private server started below. GTEST_SKIP leaves SetUp at once, and the test body is then
        // not run.
        if (!givenTestServer(shared))
            GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
        ASSERT_TRUE(server.start()) << "the private server did not start";
        const DatabaseSettings &admin = server.settings;
        {
            // PAYROLL cannot be connected to before it exists, so it is created through the
            // standard "postgres" database. The quotes keep the name in capitals, since PostgreSQL
            // folds unquoted names to lower case. The block closes this connection as soon as the
            // database is made.
            auto postgres = ServerConnection::open(admin, QStringLiteral("postgres"), admin.user, admin.password,
                                                   QStringLiteral("setup"));
            ASSERT_TRUE(postgres.ok()) << postgres.status.description().toStdString();
            ASSERT_TRUE(postgres.value->executeScript(QStringLiteral("CREATE DATABASE \"PAYROLL\"")).ok());
        }
        openPayroll();
        // openPayroll drops the status and leaves a null pointer on failure, so the pointer is
        // checked before it is used.
        ASSERT_NE(payroll, nullptr);
        ASSERT_TRUE(ServerSchema::installNew(*payroll, QStringLiteral("test")).ok());
        for (const char *empNum : {"100", "200"})
            ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname) "
                                                      "VALUES (?, 'Reyes', 'Ana')"),
                                       {QString::fromLatin1(empNum)})
                            .ok());
        journalPath = folder.filePath(QStringLiteral("state/") + PunchJournal::kFileName);
        opener = std::make_unique<DatabaseOpener>(admin, QStringLiteral("kiosk-01"));
    }

    // Can be called again to replace the connection, for example once the server has been
    // restarted.
    void openPayroll()
    {
        const DatabaseSettings &admin = server.settings;
        payroll = ServerConnection::open(admin, QStringLiteral("PAYROLL"), admin.user, admin.password,
                                         QStringLiteral("setup"))
                      .value;
    }

    // The kiosk's connection as the program opens one (reconnecting, bounded waits).
    DbResult<std::unique_ptr<DbSession>> openKioskSession()
    {
        const DatabaseSettings &admin = server.settings;
        return opener->open(admin.server, admin.user, QStringLiteral("PAYROLL"), admin.password);
    }

    // The session function captures this fixture, so it may be called only while the fixture
    // lives. A fresh session is opened through opener each time the function is called.
    std::unique_ptr<PunchForwarder> makeForwarder(const LocalClock &clock, int clockOffsetLimitSeconds = 120)
    {
        PunchForwarder::Options options;
        options.journalPath = journalPath;
        options.clockOffsetLimitSeconds = clockOffsetLimitSeconds;
        options.firstPauseMs = 0; // the tests say when to try again
        auto made = PunchForwarder::make(options, [this] { return openKioskSession(); }, clock);
        EXPECT_TRUE(made.ok()) << made.status.description().toStdString();
        return std::move(made.value);
    }

    struct StoredPunch
    {
        QString empNum, transDate, transType, punchId, clockReview;
        // Kept as a QVariant so that a NULL offset can be told from an offset of 0.
        QVariant clockOffset;
    };
    // Opens the payroll connection again if it is null, so a test may drop it before stopping the
    // server. Rows come in order of id, and dates and punch ids are turned into text by the server
    // so tests can compare them as plain strings. The column numbers below follow the SELECT list.
    QList<StoredPunch> storedPunches()
    {
        if (!payroll)
            openPayroll();
        const auto rows = payroll->query(
            QStringLiteral("SELECT empnum, to_char(TransDate, 'YYYY-MM-DD HH24:MI:SS'), TransType, PunchId::text, "
                           "ClockReview, KioskClockOffset FROM tbcHandPunch ORDER BY id"),
            {});
        EXPECT_TRUE(rows.ok()) << rows.status.description().toStdString();
        QList<StoredPunch> punches;
        for (int r = 0; r < rows.value.rowCount(); ++r)
            punches << StoredPunch{rows.value.value(r, 0).toString(), rows.value.value(r, 1).toString(),
                                   rows.value.value(r, 2).toString(), rows.value.value(r, 3).toString(),
                                   rows.value.value(r, 4).toString(), rows.value.value(r, 5)};
        return punches;
    }

    // Declared first so that it is destroyed last, after the opener and the payroll connection
    // that depend on it.
    PrivateTestServer server;
    std::unique_ptr<ServerConnection> payroll;
    QTemporaryDir folder;
    QString journalPath;
    std::unique_ptr<DatabaseOpener> opener;
};

// Punches kept on the kiosk while the server is away, against a real PostgreSQL server: kept in
// the journal, forwarded once it is back, stored once each, in the order made, with the kiosk's
// times; a punch the server refuses is kept and listed, and the rest go on.
#include "kiosk/offline/OfflineServerFixture.h"

#include "database/ControlCode.h"
#include "kiosk/offline/JournalLock.h"
#include "kiosk/TransactionKind.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

namespace {

using Outcome = RecordedPunch::Outcome;

class Forwarding : public OfflineServerFixture
{
protected:
    void SetUp() override
    {
        OfflineServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto session = openKioskSession();
        ASSERT_TRUE(session.ok()) << session.status.description().toStdString();
        kiosk.DbConnection = std::move(session.value);
        database = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(kiosk));
        auto journal = PunchJournal::open(journalPath, 1000, true);
        ASSERT_TRUE(journal.ok()) << journal.status.description().toStdString();
        kept = std::make_unique<KeptPunches>(std::move(journal.value), [this] { ++wakes; });
        recording = std::make_unique<PunchRecording>(*database, clock, QStringLiteral("T01"));
        recording->setKeptPunches(kept.get());
    }

    RecordedPunch punchAt(const QString &empNum, TransactionKind kind, const QTime &at)
    {
        clock.current = QDateTime(QDate(2027, 3, 5), at);
        return recording->RecordPunch(empNum, kind);
    }

    SettableClock clock;
    ConnectionState kiosk;
    std::unique_ptr<SqlTimeKeepingDatabase> database;
    std::unique_ptr<KeptPunches> kept;
    std::unique_ptr<PunchRecording> recording;
    int wakes = 0;
};

TEST_F(Forwarding, PunchesKeptWhileTheServerIsStoppedAreStoredOnceInOrderWithTheKiosksTimes)
{
    // Online: saved at once, nothing left in the journal.
    EXPECT_EQ(punchAt(QStringLiteral("100"), TransactionKind::TimeIn, QTime(7, 0, 0)).outcome, Outcome::Saved);
    EXPECT_EQ(kept->journal().backlog().value.pending, 0);

    payroll.reset();
    ASSERT_TRUE(server.stopInPlace());
    const QTime times[] = {QTime(7, 58, 6), QTime(7, 58, 40), QTime(12, 1, 2)};
    const TransactionKind kinds[] = {TransactionKind::TimeIn, TransactionKind::TimeIn, TransactionKind::TimeOut};
    const QString people[] = {QStringLiteral("200"), QStringLiteral("100"), QStringLiteral("200")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(punchAt(people[i], kinds[i], times[i]).outcome, Outcome::Kept) << i;
    EXPECT_EQ(kept->journal().backlog().value.pending, 3);
    EXPECT_GE(wakes, 3);

    // The forwarder on its own connection, as on the background thread: nothing while the server is away.
    SettableClock now; // the real clock: the offset measured is the true one
    auto forwarder = makeForwarder(now);
    ASSERT_NE(forwarder, nullptr);
    const PunchForwarder::Pass away = forwarder->forwardPending();
    EXPECT_TRUE(away.serverAway);
    EXPECT_EQ(away.delivered, 0);

    ASSERT_TRUE(server.restart());
    forwarder->tryNow();
    const PunchForwarder::Pass back = forwarder->forwardPending();
    EXPECT_EQ(back.delivered, 3) << back.reason.toStdString();
    EXPECT_FALSE(back.serverAway);
    EXPECT_EQ(kept->journal().backlog().value.pending, 0);

    const QList<StoredPunch> stored = storedPunches();
    ASSERT_EQ(stored.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i + 1].empNum, people[i]);
        EXPECT_EQ(stored[i + 1].transDate, QStringLiteral("2027-03-05 ") + times[i].toString(QStringLiteral("HH:mm:ss")));
        EXPECT_EQ(stored[i + 1].transType, i == 2 ? QStringLiteral("3") : QStringLiteral("1"));
        EXPECT_FALSE(stored[i + 1].punchId.isEmpty());
        EXPECT_TRUE(stored[i + 1].clockReview.isEmpty()) << "the kiosk's clock was right";
    }

    // Forwarding again changes nothing.
    EXPECT_EQ(forwarder->forwardPending().delivered, 0);
    EXPECT_EQ(storedPunches().size(), 4);
}

TEST_F(Forwarding, ARefusedPunchInTheMiddleIsKeptAndListedAndTheRestGoOn)
{
    payroll.reset();
    ASSERT_TRUE(server.stopInPlace());
    EXPECT_EQ(punchAt(QStringLiteral("100"), TransactionKind::TimeIn, QTime(7, 0, 1)).outcome, Outcome::Kept);
    EXPECT_EQ(punchAt(QStringLiteral("200"), TransactionKind::TimeIn, QTime(7, 0, 2)).outcome, Outcome::Kept);
    EXPECT_EQ(punchAt(QStringLiteral("100"), TransactionKind::TimeOut, QTime(16, 0, 3)).outcome, Outcome::Kept);
    ASSERT_TRUE(server.restart());
    openPayroll();
    // Employee 200 is removed meanwhile: the server's own check refuses that punch.
    ASSERT_TRUE(payroll->query(QStringLiteral("DELETE FROM tbpMaster WHERE empnum = '200'"), {}).ok());

    SettableClock now;
    auto forwarder = makeForwarder(now);
    const PunchForwarder::Pass pass = forwarder->forwardPending();
    EXPECT_EQ(pass.delivered, 2);
    EXPECT_EQ(pass.refused, 1);
    const QList<StoredPunch> stored = storedPunches();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].transDate, QStringLiteral("2027-03-05 07:00:01"));
    EXPECT_EQ(stored[1].transDate, QStringLiteral("2027-03-05 16:00:03"));
    const auto refused = kept->journal().refused();
    ASSERT_EQ(refused.value.size(), 1);
    EXPECT_EQ(refused.value[0].punch.empNum, QStringLiteral("200"));
    EXPECT_TRUE(refused.value[0].refusal.contains(QStringLiteral("not in the employee masters")))
        << refused.value[0].refusal.toStdString();
    EXPECT_EQ(kept->journal().backlog().value.pending, 0);
    // A refused punch is not sent again.
    EXPECT_EQ(forwarder->forwardPending().refused, 0);
}

// A refusal while the server answers is no punch kept: the box as before, and nothing in the journal.
TEST_F(Forwarding, APunchRefusedAtOnceFailsAsBeforeAndIsNotKept)
{
    const RecordedPunch refused = punchAt(QStringLiteral("999"), TransactionKind::TimeIn, QTime(7, 0, 0));
    EXPECT_EQ(refused.outcome, Outcome::Failed);
    EXPECT_EQ(kept->journal().backlog().value.pending, 0);
    EXPECT_EQ(kept->journal().backlog().value.refused, 0);
}

TEST_F(Forwarding, PunchesFromAKioskWhoseClockIsOffAreFlaggedWithBothTimes)
{
    payroll.reset();
    ASSERT_TRUE(server.stopInPlace());
    const QDateTime kioskTime = QDateTime::currentDateTime().addSecs(600); // ten minutes fast
    clock.current = kioskTime;
    ASSERT_EQ(recording->RecordPunch(QStringLiteral("100"), TransactionKind::TimeIn).outcome, Outcome::Kept);
    // A kiosk started cut off: its clock was never synchronised.
    kept->setClockSynchronised(false);
    clock.current = kioskTime.addSecs(5);
    ASSERT_EQ(recording->RecordPunch(QStringLiteral("200"), TransactionKind::TimeIn).outcome, Outcome::Kept);
    ASSERT_TRUE(server.restart());

    struct FastClock : LocalClock
    {
        QDateTime now() const override { return QDateTime::currentDateTime().addSecs(600); }
    } fastClock;
    auto forwarder = makeForwarder(fastClock);
    ASSERT_EQ(forwarder->forwardPending().delivered, 2);
    const QList<StoredPunch> stored = storedPunches();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].transDate, kioskTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) << "the kiosk's time";
    EXPECT_TRUE(stored[0].clockReview.contains(QStringLiteral(" s ahead of the server"))) << stored[0].clockReview.toStdString();
    EXPECT_NEAR(stored[0].clockOffset.toInt(), -600, 2) << "the server's time is TransDate + the offset";
    EXPECT_TRUE(stored[1].clockReview.contains(QStringLiteral("before the kiosk's clock was synchronised")))
        << stored[1].clockReview.toStdString();
}

} // namespace

namespace {

// The forwarder as a process of its own, run by the test below: this test binary again, given
// the server and journal in its environment. It prints a line for each punch the server confirmed;
// with DTR_CHILD_DIE_AFTER=N it kills itself right after the Nth confirmation, before that punch
// leaves the journal (the worst moment).
TEST(ForwarderChild, Forwards)
{
    const QString journal = qEnvironmentVariable("DTR_CHILD_JOURNAL");
    if (journal.isEmpty())
        GTEST_SKIP() << "run by KilledForwarding only";
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::PostgreSql;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = qEnvironmentVariableIntValue("DTR_CHILD_PORT");
    settings.user = QStringLiteral("postgres");
    settings.password = qEnvironmentVariable("DTR_CHILD_PASSWORD");
    settings.caFile = qEnvironmentVariable("DTR_CHILD_CAFILE");
    DatabaseOpener opener(settings, QStringLiteral("kiosk-01"));
    JournalLock lock;
    ASSERT_TRUE(lock.acquire(journal).ok());
    const int dieAfter = qEnvironmentVariableIntValue("DTR_CHILD_DIE_AFTER");
    int confirmed = 0;
    PunchForwarder::Options options;
    options.journalPath = journal;
    options.confirmed = [&](const JournalPunch &) {
        std::printf("confirmed %d\n", ++confirmed);
        std::fflush(stdout);
        if (dieAfter > 0 && confirmed == dieAfter)
            ::kill(::getpid(), SIGKILL);
    };
    SettableClock clock;
    auto forwarder = PunchForwarder::make(
        options, [&] { return opener.open(settings.server, settings.user, QStringLiteral("PAYROLL"), settings.password); },
        clock);
    ASSERT_TRUE(forwarder.ok());
    forwarder.value->forwardPending();
}

class KilledForwarding : public Forwarding, public ::testing::WithParamInterface<int>
{
};

// kill -9 of the forwarding process, then a new one on the same journal: every punch stored
// exactly once. 0: killed by the test at some moment; N: killed right after the Nth confirmation.
TEST_P(KilledForwarding, LosesNothingAndDoublesNothing)
{
    constexpr int kPunches = 300;
    {
        auto journal = PunchJournal::open(journalPath, 1000, false);
        ASSERT_TRUE(journal.ok());
        for (int i = 0; i < kPunches; ++i) {
            clock.current = QDateTime(QDate(2027, 3, 5), QTime(6, 0, 0)).addSecs(i);
            const QString code = QStringLiteral("1");
            JournalPunch p;
            p.punch = HandPunch{i % 2 ? QStringLiteral("100") : QStringLiteral("200"),
                                clock.current.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), code,
                                ControlCode::make(code, clock.current), QStringLiteral("T01"),
                                QUuid::createUuid().toString(QUuid::WithoutBraces)};
            p.madeAt = clock.current;
            ASSERT_TRUE(journal.value->append(p).ok());
        }
    }
    // The test's own lock is not held: the child takes it.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DTR_CHILD_JOURNAL"), journalPath);
    env.insert(QStringLiteral("DTR_CHILD_PORT"), QString::number(server.settings.port));
    env.insert(QStringLiteral("DTR_CHILD_PASSWORD"), server.settings.password);
    env.insert(QStringLiteral("DTR_CHILD_CAFILE"), server.settings.caFile);
    env.insert(QStringLiteral("DTR_CHILD_DIE_AFTER"), QString::number(GetParam()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ForwarderChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    if (GetParam() == 0) {
        int lines = 0;
        while (lines < 40 && child.waitForReadyRead(30000))
            lines += int(child.readAll().count('\n'));
        ASSERT_GE(lines, 40);
        ::kill(pid_t(child.processId()), SIGKILL);
    }
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the forwarder was not killed";
    const int storedBefore = int(storedPunches().size());
    EXPECT_GT(storedBefore, 0);
    EXPECT_LT(storedBefore, kPunches) << "killed too late to show anything";

    // The next start forwards the rest; the punch confirmed before the kill is found stored by its id.
    SettableClock now;
    auto forwarder = makeForwarder(now);
    const PunchForwarder::Pass pass = forwarder->forwardPending();
    EXPECT_FALSE(pass.serverAway) << pass.reason.toStdString();
    const QList<StoredPunch> stored = storedPunches();
    ASSERT_EQ(stored.size(), kPunches);
    QSet<QString> ids;
    for (int i = 0; i < stored.size(); ++i) {
        ids.insert(stored[i].punchId);
        EXPECT_EQ(stored[i].transDate,
                  QDateTime(QDate(2027, 3, 5), QTime(6, 0, 0)).addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            << "in the order made";
    }
    EXPECT_EQ(ids.size(), kPunches);
    auto journal = PunchJournal::open(journalPath, 1000, false);
    EXPECT_EQ(journal.value->backlog().value.pending, 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledForwarding, ::testing::Values(0, 25));

} // namespace

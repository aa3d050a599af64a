// The kiosk on a PostgreSQL server reached through a proxy that loses the save once: its answer
// after the server committed it, or the statement itself. Either way the kiosk asks the server
// whether the punch's id is stored, says saved, and the punch is stored exactly once.
#include "e2e/KioskOnPrivateServer.h"
#include "kiosk/KioskScreen.h"
#include "kiosk/NumberTextBox.h"
#include "kiosk/PunchSession.h"
#include "kiosk/offline/DecisionCache.h"
#include "kiosk/offline/JournalLock.h"
#include "kiosk/offline/PunchJournal.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

namespace {

const QString kTimedIn = QStringLiteral("Successfully Timed In!");
const QString kMismatch = QStringLiteral("Fingerprint do not match with the employee's registered fingerprint!");

class KioskLostSave : public KioskOnPrivateServer, public ::testing::WithParamInterface<const char *>
{
protected:
    int kioskPort() override
    {
        proxy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proxy.start(QStringLiteral("python3"),
                    {QStringLiteral(DTR_LOSING_PG_PROXY), QString::number(server.settings.port), server.certFile,
                     server.keyFile, server.settings.caFile, QStringLiteral("SaveHandPunchWithId"),
                     QString::fromLatin1(GetParam())});
        if (!proxy.waitForReadyRead(10000))
            return 0;
        return QString::fromUtf8(proxy.readLine()).trimmed().toInt();
    }

    void TearDown() override
    {
        proxy.closeWriteChannel();
        if (!proxy.waitForFinished(5000))
            proxy.kill();
        proxy.waitForFinished(5000);
    }

    QProcess proxy;
};

TEST_P(KioskLostSave, IsResolvedByThePunchIdAndStoredOnce)
{
    KioskScreen &screen = form->screen();
    QTest::keyClicks(screen.txtFileValue(0), QStringLiteral("/") + kEmployee);
    ASSERT_TRUE(putFinger());
    EXPECT_EQ(statusOnceOneOf(screen, {kTimedIn, kMismatch}), kTimedIn);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_TRUE(proxy.readAll().contains("lost")) << "the proxy never lost the save";
    EXPECT_EQ(savedPunches(), 1);
    const auto id = payroll->query(QStringLiteral("SELECT PunchId FROM tbcHandPunch WHERE empnum = ?"), {kEmployee});
    EXPECT_FALSE(id.value.value(0, 0).toString().isEmpty()) << "the punch was stored without its id";
}

INSTANTIATE_TEST_SUITE_P(Losses, KioskLostSave, ::testing::Values("answer", "request"));

} // namespace

namespace {

// With OfflinePunches on, a punch made while the server answers is saved at once and leaves the
// kiosk's journal; the journal belongs to this kiosk process alone.
class KioskKeepingPunches : public KioskOnPrivateServer
{
protected:
    QStringList extraArguments() override
    {
        return {QStringLiteral("--offline-punches"), QStringLiteral("on"), QStringLiteral("--state-folder"),
                folder.filePath(QStringLiteral("state"))};
    }
};

TEST_F(KioskKeepingPunches, SavesAtOnceWhileTheServerAnswersAndOwnsItsJournal)
{
    KioskScreen &screen = form->screen();
    QTest::keyClicks(screen.txtFileValue(0), QStringLiteral("/") + kEmployee);
    ASSERT_TRUE(putFinger());
    EXPECT_EQ(statusOnceOneOf(screen, {kTimedIn, kMismatch}), kTimedIn);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(savedPunches(), 1);
    const QString journalPath = folder.filePath(QStringLiteral("state/") + PunchJournal::kFileName);
    auto journal = PunchJournal::open(journalPath, 100, false);
    ASSERT_TRUE(journal.ok()) << journal.status.description().toStdString();
    EXPECT_EQ(journal.value->backlog().value.pending, 0);
    JournalLock second;
    EXPECT_FALSE(second.acquire(journalPath).ok()) << "a second process could forward this kiosk's punches";
}

// Once the decision cache is loaded, the server stops: the employee is looked up and verified from
// the cache and the punch is kept on the kiosk, with no box.
TEST_F(KioskKeepingPunches, LooksUpAndVerifiesFromTheCacheOnceTheServerIsStopped)
{
    const QString cachePath = folder.filePath(QStringLiteral("state/") + DecisionCache::kFileName);
    auto cache = DecisionCache::open(cachePath);
    ASSERT_TRUE(cache.ok()) << cache.status.description().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.value->loadedAt().isValid(); }, 30000)) << "the cache was not loaded";

    payroll.reset();
    ASSERT_TRUE(server.stop());
    KioskScreen &screen = form->screen();
    QTest::keyClicks(screen.txtFileValue(0), QStringLiteral("/") + kEmployee);
    EXPECT_EQ(screen.lblFileValue(1)->text().trimmed(), QStringLiteral("Reyes, Ana"));
    ASSERT_TRUE(putFinger());
    EXPECT_EQ(statusOnceOneOf(screen, {PunchSession::kKeptIn, kMismatch}, 40000), PunchSession::kKeptIn);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.first().text.toStdString();
    auto journal = PunchJournal::open(folder.filePath(QStringLiteral("state/") + PunchJournal::kFileName), 100, false);
    ASSERT_TRUE(journal.ok());
    EXPECT_EQ(journal.value->backlog().value.pending, 1);
}

} // namespace

// The kiosk's punch journal on a real SQLite file: punches kept in the order made, owner-only,
// bounded, one process at a time, and a damaged file kept aside rather than overwritten.
#include "kiosk/offline/JournalLock.h"
#include "kiosk/offline/PunchJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The number feeds the punch time, the id and madeAt alike, so second 3 gives "07:58:03" and an id
// ending in 000000000003. The id does not depend on the employee number, which lets a test name an
// earlier punch again with punchOf({}, 3). Keep second within 0 to 59, or madeAt becomes an
// invalid time.
JournalPunch punchOf(const QString &empNum, int second)
{
    JournalPunch p;
    p.punch.empNum = empNum;
    p.punch.dateTime = QStringLiteral("03/05/2027 07:58:%1").arg(second, 2, 10, QLatin1Char('0'));
    p.punch.transType = QStringLiteral("1");
    p.punch.controlCode = QStringLiteral("code");
    p.punch.terminal = QStringLiteral("T01");
    p.punch.punchId = QStringLiteral("00000000-0000-4000-8000-%1").arg(second, 12, 10, QLatin1Char('0'));
    p.madeAt = QDateTime(QDate(2027, 3, 5), QTime(7, 58, second));
    return p;
}

class JournalTest : public ::testing::Test
{
protected:
    // The "state" subfolder is not there when a test starts. A test that opens the journal
    // straight away therefore expects open to create it, while one that first writes a file of its
    // own must make the folder itself.
    QString path() const { return folder.filePath(QStringLiteral("state/") + PunchJournal::kFileName); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // open the pointer may be null, so callers check it before use. A path given in setAside
    // receives the name of a damaged file that was moved away.
    std::unique_ptr<PunchJournal> open(int capacity = 100, QString *setAside = nullptr)
    {
        auto opened = PunchJournal::open(path(), capacity, true, setAside);
        EXPECT_TRUE(opened.ok()) << opened.status.description().toStdString();
        return std::move(opened.value);
    }

    // Each test gets its own fixture object and so its own empty folder. Journals held in a test's
    // local variables are closed before the folder is removed.
    QTemporaryDir folder;
};

TEST_F(JournalTest, KeepsPunchesInTheOrderMadeUntilConfirmedAndListsRefusedOnes)
{
    auto journal = open();
    ASSERT_NE(journal, nullptr);
    for (int s : {1, 2, 3, 4})
        ASSERT_TRUE(journal->append(punchOf(QStringLiteral("100"), s)).ok());
    // The same number gives the same id as the second punch already kept, so this append must fail
    // rather than add or replace a row.
    EXPECT_FALSE(journal->append(punchOf(QStringLiteral("100"), 2)).ok()) << "an id is kept once";

    // Of four punches, 1 is removed and 3 is refused, which leaves 2 and 4 pending in that order.
    // Only the id matters here, so the employee number is left out.
    ASSERT_TRUE(journal->remove(punchOf({}, 1).punch.punchId).ok());
    ASSERT_TRUE(journal->markRefused(punchOf({}, 3).punch.punchId, QStringLiteral("Employee gone.")).ok());
    // A second connection, as the background thread has: sees what the first wrote.
    auto other = PunchJournal::open(path(), 100, false);
    ASSERT_TRUE(other.ok());
    const auto pending = other.value->pending(10);
    ASSERT_TRUE(pending.ok());
    ASSERT_EQ(pending.value.size(), 2);
    EXPECT_EQ(pending.value[0].punch.dateTime, QStringLiteral("03/05/2027 07:58:02"));
    EXPECT_EQ(pending.value[1].punch.dateTime, QStringLiteral("03/05/2027 07:58:04"));
    // madeAt has to come back from the file as the same local date and time it was stored with.
    EXPECT_EQ(pending.value[0].madeAt, QDateTime(QDate(2027, 3, 5), QTime(7, 58, 2)));
    const auto refused = other.value->refused();
    ASSERT_EQ(refused.value.size(), 1);
    EXPECT_EQ(refused.value[0].refusal, QStringLiteral("Employee gone."));
    const auto backlog = other.value->backlog();
    EXPECT_EQ(backlog.value.pending, 2);
    EXPECT_EQ(backlog.value.refused, 1);
    // Punch 1 was the oldest but has been removed, so the oldest one still pending is punch 2.
    EXPECT_EQ(backlog.value.oldestPending, QDateTime(QDate(2027, 3, 5), QTime(7, 58, 2)));

    EXPECT_EQ(QFileInfo(path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
        << "the journal holds punches: owner-only";
    // The folder is checked as well as the file, since execute permission on a folder is what lets
    // another user reach the files inside it.
    EXPECT_EQ(QFileInfo(QFileInfo(path()).absolutePath()).permissions()
                  & (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup),
              0);
}

TEST_F(JournalTest, AFullJournalRefusesNewPunchesAndKeepsTheOldOnes)
{
    // A refused punch still takes up a place. With a capacity of 2, punch 1 (refused) and punch 2
    // (pending) fill the journal, so punch 3 is turned away with kFull and the total stays at 2.
    auto journal = open(2);
    ASSERT_TRUE(journal->append(punchOf(QStringLiteral("100"), 1)).ok());
    ASSERT_TRUE(journal->markRefused(punchOf({}, 1).punch.punchId, QStringLiteral("no")).ok());
    ASSERT_TRUE(journal->append(punchOf(QStringLiteral("100"), 2)).ok());
    const Status full = journal->append(punchOf(QStringLiteral("100"), 3));
    EXPECT_EQ(full.description(), PunchJournal::kFull);
    EXPECT_EQ(journal->backlog().value.pending + journal->backlog().value.refused, 2);
}

TEST_F(JournalTest, ADamagedFileIsKeptAsideNeverOverwrittenAndANewJournalBegun)
{
    // The damaged file has to be there before the journal is first opened, so the folder is made
    // by hand.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const QByteArray garbage = QByteArray("not a journal at all ").repeated(400);
    // The second case starts with the real 16-byte SQLite header, 15 characters and a zero byte,
    // so the file looks genuine until its later content is read. The length is given explicitly
    // because QByteArray would otherwise stop at the zero byte.
    struct Case
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {{"random bytes", garbage},
                 {"a damaged SQLite file", QByteArray("SQLite format 3\0", 16) + garbage}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block closes the file, so its bytes are written out before the journal
            // opens it.
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.bytes);
        }
        QString aside;
        auto journal = open(100, &aside);
        ASSERT_NE(journal, nullptr);
        EXPECT_TRUE(aside.contains(path())) << aside.toStdString();
        EXPECT_TRUE(journal->append(punchOf(QStringLiteral("100"), 1)).ok());
        // The file kept in the first round is still there in the second. The loop therefore looks
        // through all the kept files for one with exactly this case's bytes, instead of expecting
        // a single file.
        const QStringList kept = QDir(QFileInfo(path()).absolutePath())
                                     .entryList({PunchJournal::kFileName + QStringLiteral(".corrupt-*")}, QDir::Files);
        bool found = false;
        for (const QString &name : kept) {
            QFile file(QFileInfo(path()).absolutePath() + QLatin1Char('/') + name);
            if (file.open(QIODevice::ReadOnly) && file.readAll() == c.bytes)
                found = true;
        }
        EXPECT_TRUE(found) << "the damaged file was not kept as it was";
        // Closes the new journal before its file is deleted, so the next round starts again with
        // no journal in place.
        journal.reset();
        QFile::remove(path());
    }
}

TEST_F(JournalTest, OneProcessOwnsAJournal)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    JournalLock first;
    ASSERT_TRUE(first.acquire(path()).ok());
    // Another process: flock locks belong to the open file, so a second process is refused.
    QProcess other;
    // With -n the command gives up at once instead of waiting, and it runs "true" only if it gets
    // the lock. Exit code 0 would therefore mean the lock was free.
    other.start(QStringLiteral("flock"), {QStringLiteral("-n"), path() + QStringLiteral(".lock"), QStringLiteral("true")});
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_NE(other.exitCode(), 0) << "a second process took the journal's lock";
    // A second lock object opens the lock file anew, so it is refused even within the same
    // process. The holder named in the message is then this very process, which is why its own id
    // is expected below.
    JournalLock second;
    const Status refused = second.acquire(path());
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.description().contains(QStringLiteral("in use by another kiosk process")))
        << refused.description().toStdString();
    EXPECT_TRUE(refused.description().contains(QString::number(QCoreApplication::applicationPid())));
}

} // namespace

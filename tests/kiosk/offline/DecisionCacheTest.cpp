// Deciding without the server, against a real PostgreSQL server: the kiosk's cache loaded and
// refreshed from it, and the window's database answering from the cache and the journal once the
// server is stopped.
#include "kiosk/offline/OfflineServerFixture.h"

#include "database/ControlCode.h"
#include "fingerprint/devices/DemoFinger.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fingerprint/sdk/Verifier.h"
#include "fp-synth/FingerprintSynthesizer.h"
#include "kiosk/offline/CacheRefresher.h"
#include "kiosk/offline/CachedTimeKeepingDatabase.h"
#include "kiosk/offline/DecisionCache.h"
#include "kiosk/TransactionKind.h"

#include <QFile>

namespace {

using Outcome = RecordedPunch::Outcome;

// Makes a template from a synthetic finger. The seed comes from the employee number, so one number
// gives one finger, and the impression number selects one placing of it. The type decides whether
// the features serve for enrolment or verification. The steps are checked with EXPECT because
// ASSERT cannot be used in a function that returns a value.
fpsdk::Template templateOf(const QString &empNum, int impression, int type)
{
    fpsdk::Sample sample;
    fpsdk::Template t;
    const fpsdk::RawSample raw(fpsynth::FingerprintSynthesizer::impression(DemoFinger::seedForEmployee(empNum), impression),
                               500);
    EXPECT_EQ(fpsdk::RawSampleProcessor().convert(raw, sample), fpsdk::Status::Ok);
    EXPECT_EQ(fpsdk::FeatureExtractor().extract(sample, type, t), fpsdk::Status::Ok);
    return t;
}

// Impression 0 as an enrolment template, in the exported bytes that go into the FingerPrint
// column.
QByteArray registrationOf(const QString &empNum)
{
    return templateOf(empNum, 0, fpsdk::FeatureExtractor::Enrollment).exportBytes();
}

// Compares a stored registration with a new placing of placedBy's finger. Impression 5 is used,
// not the 0 that was registered, so a match has to hold between two placings and not between
// identical images. Bytes that cannot be imported count as no match.
bool verifies(const QVariant &registered, const QString &placedBy)
{
    fpsdk::Template stored;
    if (!fpsdk::isOk(stored.importBytes(registered.toByteArray())))
        return false;
    return fpsdk::Verifier().compare(stored, templateOf(placedBy, 5, fpsdk::FeatureExtractor::Verification)).match;
}

// Sets up the kiosk's database in layers: CachedTimeKeepingDatabase stands over the server's
// database, the cache and the journal, and PunchRecording writes through it. The tests fill the
// cache with refresh() and then stop the server, so that later answers can come only from the
// kiosk.
class Decisions : public OfflineServerFixture
{
protected:
    void SetUp() override
    {
        OfflineServerFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // checked here before payroll is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES ('G', 'Gate')"), {}).ok());
        // Gives employee 100 what the lookups return later: a second number to be found by, a
        // department code that resolves to Gate, and a photo.
        ASSERT_TRUE(payroll->query(QStringLiteral("UPDATE tbpMaster SET MachineNum = '7100', DepartmentCode = 'G', "
                                                  "Photo = ? WHERE empnum = '100'"),
                                   {kPhoto})
                        .ok());
        registerFinger(QStringLiteral("100"));
        ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('KIOSK-01', 'T01')"), {})
                        .ok());

        auto session = openKioskSession();
        ASSERT_TRUE(session.ok()) << session.status.description().toStdString();
        kiosk.DbConnection = std::move(session.value);
        serverDatabase = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(kiosk));
        auto journal = PunchJournal::open(journalPath, 1000, true);
        ASSERT_TRUE(journal.ok()) << journal.status.description().toStdString();
        // The wake-up does nothing, as no forwarder runs in these tests; a kept punch stays
        // pending in the journal.
        kept = std::make_unique<KeptPunches>(std::move(journal.value), [] {});

        CacheRefresher::Options options;
        options.cachePath = folder.filePath(QStringLiteral("state/") + DecisionCache::kFileName);
        options.employeeTable = EmployeeTable::tbpMaster;
        // The refresher opens sessions of its own through this function, apart from the one the
        // window's database uses.
        auto refresherMade = CacheRefresher::make(options, [this] { return openKioskSession(); });
        ASSERT_TRUE(refresherMade.ok()) << refresherMade.status.description().toStdString();
        refresher = std::move(refresherMade.value);
        // Opened on the same file the refresher fills. The tests read new contents through this
        // object straight after refresh(), without opening it again.
        auto cacheMade = DecisionCache::open(options.cachePath);
        ASSERT_TRUE(cacheMade.ok());
        cache = std::move(cacheMade.value);
        // The callback passes a punch on to the refresher, so that the cache knows the employee's
        // last punch without waiting for the next refresh.
        database = std::make_unique<CachedTimeKeepingDatabase>(*serverDatabase, *cache, &kept->journal(),
                                                               [this](const HandPunch &p) { refresher->notePunch(p); });
        recording = std::make_unique<PunchRecording>(*database, clock, QStringLiteral("T01"));
        // Gives the recording a place for punches the server cannot take; their outcome is then
        // Kept.
        recording->setKeptPunches(kept.get());
    }

    void registerFinger(const QString &empNum)
    {
        ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) "
                                                  "VALUES (?, 1, ?)"),
                                   {empNum, registrationOf(empNum)})
                        .ok());
    }

    // Closes the test's own connection before the server stops. payroll is null afterwards, so a
    // test needing it again must call openPayroll().
    void stopServer()
    {
        payroll.reset();
        ASSERT_TRUE(server.stopInPlace());
    }

    // Fails the test if the lookup itself fails, so an empty result here means not found and not
    // an error.
    DbRecordSet lookup(const QString &number, EmployeeKey key = EmployeeKey::empnum)
    {
        const auto found = database->lookupEmployee(EmployeeTable::tbpMaster, key, number);
        EXPECT_TRUE(found.ok()) << found.status.description().toStdString();
        return found.value;
    }

    // The first byte is not ASCII, so a photo treated as text on the way would not come back
    // equal. The length is 1 byte plus 24 characters and has to follow a change of the text.
    static inline const QByteArray kPhoto = QByteArray("\x89PNG not really a picture", 25);
    // The order matters: members are destroyed from the last to the first, so recording goes
    // before the database it writes to, and that before the cache, refresher, journal and server
    // database it refers to.
    SettableClock clock;
    ConnectionState kiosk;
    std::unique_ptr<SqlTimeKeepingDatabase> serverDatabase;
    std::unique_ptr<KeptPunches> kept;
    std::unique_ptr<CacheRefresher> refresher;
    std::unique_ptr<DecisionCache> cache;
    std::unique_ptr<CachedTimeKeepingDatabase> database;
    std::unique_ptr<PunchRecording> recording;
};

TEST_F(Decisions, WhileTheServerIsStoppedTheEmployeeIsLookedUpAndVerifiedFromTheCacheAndThePunchKept)
{
    // A punch of 200 the server has before the load, and one of 100 this kiosk saves after it.
    const QDateTime earlier(QDate(2027, 3, 4), QTime(16, 30, 0));
    // Stored directly in the server's database as from another terminal, T02, so this kiosk can
    // learn of it only by the refresh below.
    const DbStatus saved = serverDatabase->saveHandPunch({QStringLiteral("200"), QStringLiteral("03/04/2027 16:30:00"),
                                                          QStringLiteral("3"), ControlCode::make(QStringLiteral("3"), earlier),
                                                          QStringLiteral("T02")});
    ASSERT_TRUE(saved.ok()) << saved.description().toStdString();
    ASSERT_TRUE(refresher->refresh().ok());
    EXPECT_EQ(cache->terminal(), QStringLiteral("T01")) << "this computer's terminal, for a start while cut off";
    clock.current = QDateTime(QDate(2027, 3, 5), QTime(7, 0, 0));
    // Saved after the load and with no refresh following, so the cache can have it only from the
    // note made on saving.
    ASSERT_EQ(recording->RecordPunch(QStringLiteral("100"), TransactionKind::TimeIn).outcome, Outcome::Saved);

    stopServer();
    const DbRecordSet byNumber = lookup(QStringLiteral("100"));
    ASSERT_EQ(byNumber.rowCount(), 1);
    EXPECT_EQ(byNumber.value(0, "Lastname").toString(), QStringLiteral("Reyes"));
    // The description from tbcDepartment, not the code G held in the employee's row.
    EXPECT_EQ(byNumber.value(0, "Department").toString(), QStringLiteral("Gate"));
    EXPECT_EQ(byNumber.value(0, "Photo").toByteArray(), kPhoto);
    EXPECT_EQ(lookup(QStringLiteral("7100"), EmployeeKey::MachineNum).value(0, "empnum").toString(), QStringLiteral("100"));
    EXPECT_TRUE(lookup(QStringLiteral("999")).isEmpty()) << "unknown in the cache: not found";

    const auto fingers = database->fingerPrints(QStringLiteral("100"));
    ASSERT_TRUE(fingers.ok());
    ASSERT_EQ(fingers.value.rowCount(), 1);
    EXPECT_TRUE(verifies(fingers.value.value(0, "FingerPrint"), QStringLiteral("100")));
    // The counterpart of the line above: the cached registration must also turn down another
    // person's finger.
    EXPECT_FALSE(verifies(fingers.value.value(0, "FingerPrint"), QStringLiteral("200")));

    // The last punches: the server's of 200 from the load, this kiosk's of 100 noted when saved.
    struct Case
    {
        const char *empNum;
        QDateTime at;
        const char *type;
    };
    const Case before[] = {{"200", QDateTime(QDate(2027, 3, 4), QTime(16, 30, 0)), "3"},
                           {"100", QDateTime(QDate(2027, 3, 5), QTime(7, 0, 0)), "1"}};
    for (const Case &c : before) {
        const auto last = database->getEmployeeLastHandPunch(QString::fromLatin1(c.empNum));
        ASSERT_TRUE(last.ok()) << c.empNum;
        ASSERT_EQ(last.value.rowCount(), 1) << c.empNum;
        EXPECT_EQ(last.value.value(0, "Transdate").toDateTime(), c.at) << c.empNum;
        EXPECT_EQ(last.value.value(0, "TransType").toString(), QString::fromLatin1(c.type)) << c.empNum;
    }

    // Kept on the kiosk; the journal's punch is the employee's last from then on.
    clock.current = QDateTime(QDate(2027, 3, 5), QTime(12, 0, 0));
    ASSERT_EQ(recording->RecordPunch(QStringLiteral("100"), TransactionKind::TimeOut).outcome, Outcome::Kept);
    // Only the noon punch is pending; the one at 07:00 was saved by the server and left nothing in
    // the journal.
    EXPECT_EQ(kept->journal().backlog().value.pending, 1);
    // Two punches of 100 are now known on the kiosk, 07:00 in the cache and 12:00 in the journal,
    // and the later one must win.
    const auto last = database->getEmployeeLastHandPunch(QStringLiteral("100"));
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last.value.value(0, "Transdate").toDateTime(), clock.current);
    EXPECT_EQ(last.value.value(0, "TransType").toString(), QStringLiteral("3"));
}

TEST_F(Decisions, ARefreshPicksUpANewlyRegisteredFingerAndARemovedEmployee)
{
    // The first refresh of an empty cache is the full load, whose time is compared after the
    // second one.
    ASSERT_TRUE(refresher->refresh().ok());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask holds the six group and other permissions; a single one of them left on the file
    // makes the result non-zero.
    EXPECT_FALSE(QFile::permissions(folder.filePath(QStringLiteral("state/") + DecisionCache::kFileName)) & others)
        << "fingers and photos: the owner's alone";
    const QDateTime loaded = cache->loadedAt();

    openPayroll();
    registerFinger(QStringLiteral("200"));
    // The finger and the employee are both deleted, and the cache has to lose both: the lookup and
    // the fingerprints of 100 are checked separately below.
    ASSERT_TRUE(payroll->query(QStringLiteral("DELETE FROM tbcFingerPrint WHERE empnum = '100'"), {}).ok());
    ASSERT_TRUE(payroll->query(QStringLiteral("DELETE FROM tbpMaster WHERE empnum = '100'"), {}).ok());
    ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname, Photo) "
                                              "VALUES ('300', 'Cruz', 'Ben', ?)"),
                               {kPhoto})
                    .ok());
    ASSERT_TRUE(refresher->refresh().ok());
    EXPECT_EQ(cache->loadedAt(), loaded) << "the changes only, not a full load";

    stopServer();
    EXPECT_TRUE(lookup(QStringLiteral("100")).isEmpty());
    EXPECT_TRUE(database->fingerPrints(QStringLiteral("100")).value.isEmpty());
    EXPECT_EQ(lookup(QStringLiteral("200")).rowCount(), 1);
    const auto fingers = database->fingerPrints(QStringLiteral("200"));
    ASSERT_EQ(fingers.value.rowCount(), 1);
    EXPECT_TRUE(verifies(fingers.value.value(0, "FingerPrint"), QStringLiteral("200")));
    EXPECT_EQ(lookup(QStringLiteral("300")).value(0, "Photo").toByteArray(), kPhoto) << "a newcomer's photo";
}

// A cache never loaded does not pass for an answer: the lookup fails as without the cache, rather
// than calling a registered employee unknown.
TEST_F(Decisions, WithoutALoadTheServersFailureStands)
{
    // Neither SetUp nor this test calls refresh(), so the cache file is open but holds no load.
    stopServer();
    EXPECT_FALSE(database->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("100")).ok());
}

// A refresh that fails on the way leaves the cache as it was.
TEST_F(Decisions, ARefreshWhileTheServerIsStoppedKeepsTheCache)
{
    ASSERT_TRUE(refresher->refresh().ok());
    stopServer();
    EXPECT_FALSE(refresher->refresh(true).ok());
    // The server is still stopped, so these rows can only be those of the first refresh.
    EXPECT_EQ(lookup(QStringLiteral("100")).rowCount(), 1);
    EXPECT_EQ(database->fingerPrints(QStringLiteral("100")).value.rowCount(), 1);
}

// The inner block closes the cache before its files are removed. drop() takes the folder, whereas
// open() takes the path of the file.
TEST(DecisionCacheFile, DroppedWithItsCompanions)
{
    QTemporaryDir folder;
    {
        auto cache = DecisionCache::open(folder.filePath(DecisionCache::kFileName));
        ASSERT_TRUE(cache.ok());
    }
    DecisionCache::drop(folder.path());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << QDir(folder.path()).entryList(QDir::Files).join(' ').toStdString();
}

} // namespace

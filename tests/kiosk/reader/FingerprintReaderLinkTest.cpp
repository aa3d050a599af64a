// The reader link and the verification chain of each finger, with the real
// engine, synthetic fingers and a real embedded PAYROLL file.
#include "database/ConnectionRule.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "fingerprint/devices/DemoFinger.h"
#include "fingerprint/devices/SimulatedReader.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fp-synth/FingerprintSynthesizer.h"
#include "kiosk/reader/FingerprintReaderLink.h"
#include "support/TempPayrollFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The kiosk screen as the chain sees it; records every caption it is given.
class FakeHost : public FingerprintHost
{
public:
    QString employeeNumberText() const override { return number; }
    // Gives back the latest recorded caption, so the link can see what is standing on the status
    // line, as on the real screen.
    QString statusCaption() const override { return captions.isEmpty() ? QString() : captions.last(); }
    void showAlert(const QString &caption) override { captions << caption; }
    void setFingerprintPicture(const QImage &p) override { picture = p; }
    QSize fingerprintPictureSize() const override { return {120, 140}; }
    // Keeps the number it was given and not just a count, because the text in the box may have
    // changed by the time a match is found.
    void ProcessVerified(const QString &verifiedNumber) override
    {
        ++processed;
        verifiedNumbers << verifiedNumber;
    }
    // Stands in for the event loop running in the middle of a verification. The hook is taken out
    // and cleared before it is called, because it may place another finger and so come back into
    // this function; left in place, it would call itself without end.
    void letPendingEventsRun() override
    {
        ++pendingPoints;
        if (duringPendingEvents) {
            auto once = std::move(duringPendingEvents);
            duringPendingEvents = nullptr;
            once();
        }
    }
    QWidget *subscriberWindow() override { return nullptr; }

    QString number;
    QStringList captions;
    QImage picture;
    int processed = 0;
    QStringList verifiedNumbers;
    int pendingPoints = 0;
    std::function<void()> duringPendingEvents;
};

class FakeReader : public fpsdk::ReaderDevice
{
public:
    QString serialNumber() const override { return QStringLiteral("FAKE-1"); }
    fpsdk::Status subscribe(int priority, QWidget *) override
    {
        subscribedWith = priority;
        return fpsdk::Status::Ok;
    }
    // Stays 0 until subscribe is called, so 0 marks a reader the link never subscribed to.
    int subscribedWith = 0;
};

class FakeDevices : public fpsdk::ReaderDevices
{
public:
    explicit FakeDevices(int readers) { for (int i = 0; i < readers; ++i) m_readers.push_back(std::make_unique<FakeReader>()); }
    int count() const override { return int(m_readers.size()); }
    // Positions count from 1: position 1 is the first element of the vector, while 0 or a number
    // above count() gives null.
    fpsdk::ReaderDevice *item(int position) override
    {
        return position >= 1 && position <= count() ? m_readers[size_t(position - 1)].get() : nullptr;
    }
    std::vector<std::unique_ptr<FakeReader>> m_readers;
};

// Hands out fake devices, or a failure with a reason. readers and fails are read when
// createDevices runs, so they must be set before the link is opened.
class FakeBackend : public fpsdk::DeviceBackend
{
public:
    fpsdk::DevicesCreateResult createDevices() override
    {
        if (fails)
            return {nullptr, QStringLiteral("reader service missing")};
        auto devices = std::make_unique<FakeDevices>(readers);
        // Taken before the move below empties the local pointer. It does not own the devices, so
        // it can be used only while the link that received them keeps them, and it stays null
        // after a failure.
        created = devices.get();
        return {std::move(devices), {}};
    }
    int readers = 1;
    bool fails = false;
    FakeDevices *created = nullptr;
};

// The seed chooses the finger and the impression one placing of it. The same seed with another
// impression is the same finger put down again, not the same picture.
fpsdk::RawSamplePtr impressionOf(std::uint64_t seed, int impression)
{
    return std::make_shared<fpsdk::RawSample>(fpsynth::FingerprintSynthesizer::impression(seed, impression), 500);
}

// Runs an impression through conversion and enrollment extraction to get the bytes a FingerPrint
// row holds. A failed step is reported, but the function carries on, since a function with a
// return value cannot use ASSERT.
QByteArray recordOf(std::uint64_t seed, int impression)
{
    fpsdk::Sample sample;
    fpsdk::Template t;
    EXPECT_EQ(fpsdk::RawSampleProcessor().convert(*impressionOf(seed, impression), sample), fpsdk::Status::Ok);
    EXPECT_EQ(fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Enrollment, t), fpsdk::Status::Ok);
    return t.exportBytes();
}

// kNoRegistered and kError differ only in the final exclamation mark. The first means the number
// has no rows, the second that reading them went wrong, so the mark must not be lost.
const QString kNoRegistered = QStringLiteral("No registered fingerprint found!");
const QString kMismatch = QStringLiteral("Fingerprint do not match with the employee's registered fingerprint!");
const QString kError = QStringLiteral("No registered fingerprint found");
const QString kNoTemplate = QStringLiteral("No verification template available");

// A subscribed link on a fresh embedded file, with the number " 100 " in the box.
struct Rig
{
    // The order counts: the connection moves into state, the database is built on it, and the link
    // is opened before it is subscribed. Captions are cleared last so that a test sees only those
    // of its own fingers. The spaces around 100 have to be trimmed by the code under test, since
    // the rows are registered under plain "100".
    Rig()
    {
        state.DbConnection = std::move(payroll.connection);
        database = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(state));
        link = std::make_unique<FingerprintReaderLink>(host, *database, backend);
        link->OpenFP();
        EXPECT_TRUE(link->SubscribeFP().ok());
        host.number = QStringLiteral(" 100 ");
        host.captions.clear();
    }

    // The cast holds because the connection came from TempPayrollFile, which makes an embedded
    // one.
    QSqlDatabase db() { return static_cast<EmbeddedConnection *>(state.DbConnection.get())->database(); }

    // Takes any value, so a test can store bytes that are no fingerprint record. Rows are compared
    // in the order they are registered.
    void registerPrint(const QString &empNum, const QVariant &bytes)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerPrint) VALUES (?, ?)"));
        q.addBindValue(empNum);
        q.addBindValue(bytes);
        EXPECT_TRUE(q.exec());
    }

    // Sends the signal from the first reader, the one the link subscribes to. Tests check the
    // outcome on the next line, so they count on the whole chain having run before this returns.
    void placeFinger(fpsdk::RawSamplePtr raw) { emit backend.created->item(1)->SampleAcquired(std::move(raw)); }

    // Members are destroyed in reverse order. The link goes first, as it refers to host, database
    // and backend, and the payroll file goes last, after the connection held by state.
    TempPayrollFile payroll;
    ConnectionState state;
    std::unique_ptr<SqlTimeKeepingDatabase> database;
    FakeHost host;
    FakeBackend backend;
    std::unique_ptr<FingerprintReaderLink> link;
};

class ChainTest : public ::testing::Test
{
protected:
    // The engine makes the two stored records once for the whole suite. Both come from impression
    // 0, and the tests place other impressions, so a match always has to hold between two
    // different pictures of a finger.
    static void SetUpTestSuite()
    {
        owner = DemoFinger::seedForEmployee(QStringLiteral("100"));
        other = DemoFinger::seedForEmployee(QStringLiteral("200"));
        ownerRecord = recordOf(owner, 0);
        otherRecord = recordOf(other, 0);
    }

    static inline std::uint64_t owner, other;
    static inline QByteArray ownerRecord, otherRecord;
    Rig rig;
    // A short name for the rig's host. It must be declared after rig, which has to exist when the
    // reference is bound.
    FakeHost &host = rig.host;
};

TEST_F(ChainTest, StatusLineAfterEachKindOfVerification)
{
    struct Case
    {
        const char *name;
        QList<QVariant> rows;            // FingerPrint values of employee 100, in order
        bool fingerConverts;             // a real finger, or a blank picture
        QStringList captions;            // every caption set, the last one the final
        int processed;
    };
    const QVariant garbage = QByteArray("not a minutiae record");
    const QVariant empty = QByteArray("");
    // The failure rows each include the owner's own record where it matters, so they show the
    // search ending early and not just a lack of matches. With garbage in row 1, row 2 would match
    // but is never reached. With a blank picture, conversion, extraction and template each report
    // in turn, and the mismatch caption is the one left standing.
    const Case cases[] = {
        {"a row matched", {otherRecord, ownerRecord}, true, {}, 1},
        {"no row for the number", {}, true, {kNoRegistered}, 0},
        {"rows, none matched", {otherRecord}, true, {kMismatch}, 0},
        {"a failed import ends the search before a matching row", {garbage, ownerRecord}, true, {kMismatch}, 0},
        {"an empty FingerPrint before the matching row", {empty, ownerRecord}, true, {kError, kMismatch}, 0},
        {"no verification template", {ownerRecord}, false,
         {"Raw Sample Convert failed", "No sample available", kNoTemplate, kMismatch}, 0},
    };
    for (const Case &c : cases) {
        // A new rig for each case, because rows and captions would otherwise carry over from the
        // case before.
        Rig fresh;
        for (const QVariant &row : c.rows)
            fresh.registerPrint(QStringLiteral("100"), row);
        // An even picture has no ridges, so its conversion fails and no template can be made from
        // it.
        const fpsdk::GreyImage blank(300, 300, 255);
        fresh.placeFinger(c.fingerConverts ? impressionOf(owner, 5) : std::make_shared<fpsdk::RawSample>(blank, 500));
        EXPECT_EQ(fresh.host.captions, c.captions) << c.name << ": " << fresh.host.captions.join(" | ").toStdString();
        EXPECT_EQ(fresh.host.processed, c.processed) << c.name;
    }
}

TEST_F(ChainTest, FirstMatchWinsAndThePictureStays)
{
    rig.registerPrint(QStringLiteral("100"), ownerRecord);
    rig.registerPrint(QStringLiteral("100"), ownerRecord);
    rig.placeFinger(impressionOf(owner, 6));
    EXPECT_EQ(host.processed, 1);
    // The events run once before each row is compared, so a single point for two matching rows
    // shows that the search stopped at row 1.
    EXPECT_EQ(host.pendingPoints, 1) << "the second row is never compared";
    EXPECT_FALSE(host.picture.isNull());
    // The picture has to fit the 120 by 140 area that the host reports.
    EXPECT_LE(host.picture.width(), 120) << host.picture.height();
}

TEST_F(ChainTest, StandingNoRegisteredCaptionIsNotReplaced)
{
    // Number 999 has no rows, which puts up kNoRegistered. The second finger is then compared with
    // a record that does not match, but the mismatch caption is held back while kNoRegistered
    // stands, so the list keeps one entry.
    host.number = QStringLiteral("999");
    rig.placeFinger(impressionOf(owner, 5));
    rig.registerPrint(QStringLiteral("100"), otherRecord);
    host.number = QStringLiteral("100");
    rig.placeFinger(impressionOf(owner, 5));
    EXPECT_EQ(host.captions, QStringList{kNoRegistered});
}

TEST_F(ChainTest, DatabaseErrorShowsTheErrorCaptionThenTheMismatch)
{
    // Without the table the query itself fails, which is a different case from a query that finds
    // no rows.
    QSqlQuery(rig.db()).exec(QStringLiteral("DROP TABLE tbcFingerPrint"));
    rig.placeFinger(impressionOf(owner, 5));
    EXPECT_EQ(host.captions, (QStringList{kError, kMismatch}));
    EXPECT_EQ(host.processed, 0);
}

TEST_F(ChainTest, NoRawSampleStopsTheChain)
{
    // The row would match this employee's finger, so only the missing sample can explain that
    // nothing happens. No pending point means that the search never reached a row.
    rig.registerPrint(QStringLiteral("100"), ownerRecord);
    rig.placeFinger(nullptr);
    EXPECT_EQ(host.captions, QStringList{"No raw sample available"});
    EXPECT_EQ(host.pendingPoints, 0);
}

TEST_F(ChainTest, NestedFingerDuringVerificationUsesTheNewerTemplate)
{
    // The employee's first row does not match; while the window's events run
    // before it, a finger of the right employee arrives and is verified nested.
    rig.registerPrint(QStringLiteral("100"), otherRecord);
    rig.registerPrint(QStringLiteral("100"), ownerRecord);
    // Fires at the first event point, before row 1 is compared. It is cleared before it runs, so
    // the event points of the nested verification do not start a third finger.
    host.duringPendingEvents = [this] { rig.placeFinger(impressionOf(owner, 9)); };
    rig.placeFinger(impressionOf(other, 3));
    // The nested finger matched (row 2); the interrupted search goes on with the
    // newer template and matches row 2 as well.
    EXPECT_EQ(host.processed, 2);
    EXPECT_TRUE(rig.link->MatchFound());
}

TEST_F(ChainTest, NumberChangedDuringVerificationPunchesOnlyTheVerifiedEmployee)
{
    // Between stored templates a key changes the box to another employee's
    // number; the match belongs to the number the finger was verified against.
    rig.registerPrint(QStringLiteral("100"), otherRecord);
    rig.registerPrint(QStringLiteral("100"), ownerRecord);
    // The number changes before row 1 is compared, and the match comes only at row 2. The match is
    // thus found while the box already reads 200, yet the number passed on must still be 100,
    // without its spaces.
    host.duringPendingEvents = [this] { host.number = QStringLiteral("200"); };
    rig.placeFinger(impressionOf(owner, 5));
    EXPECT_EQ(host.verifiedNumbers, QStringList{"100"});
}

// Builds its own host, backend and link instead of a Rig, since the number of readers has to be
// set before opening and the captions of the opening itself are checked.
TEST(ReaderLinkTest, OpeningAndDeviceEvents)
{
    struct Case
    {
        const char *name;
        int readers;
        bool fails;
        QStringList captions;
        bool subscribed;
    };
    // When the service fails, its own reason is shown first and the general caption after it, so
    // the general one is what stays on the status line.
    const Case cases[] = {
        {"one reader", 1, false, {}, true},
        {"two readers: only the first", 2, false, {}, true},
        {"no reader", 0, false, {"Device disconnected. Check connection."}, false},
        {"no reader service", 0, true, {"reader service missing", "Device disconnected. Check connection."}, false},
    };
    for (const Case &c : cases) {
        FakeHost host;
        FakeBackend backend;
        backend.readers = c.readers;
        backend.fails = c.fails;
        TempPayrollFile payroll;
        ConnectionState state;
        state.DbConnection = std::move(payroll.connection);
        SqlTimeKeepingDatabase database{ConnectionRule(state)};
        FingerprintReaderLink link(host, database, backend);
        link.OpenFP();
        // Subscribing reports success even with no reader. The missing reader shows only in the
        // caption and in a null currentReader.
        EXPECT_TRUE(link.SubscribeFP().ok()) << c.name;
        EXPECT_EQ(host.captions, c.captions) << c.name;
        EXPECT_EQ(link.currentReader() != nullptr, c.subscribed) << c.name;
        // After a failed start there are no devices to look at, and with no readers there is no
        // first element to check.
        if (backend.created && c.readers > 0) {
            EXPECT_EQ(backend.created->m_readers[0]->subscribedWith, 2) << c.name;
            if (c.readers > 1) {
                // Still 0, so the second reader was never subscribed.
                EXPECT_EQ(backend.created->m_readers[1]->subscribedWith, 0) << c.name;
            }
            host.captions.clear();
            emit backend.created->DeviceDisconnected(QStringLiteral("FAKE-1"));
            emit backend.created->DeviceConnected(QStringLiteral("FAKE-1"));
            EXPECT_EQ(host.captions, (QStringList{"DEVICE DISCONNECTED.", "DEVICE CONNECTED."})) << c.name;
            // The link keeps the same reader object through a disconnect and a reconnect, without
            // being opened again.
            EXPECT_EQ(link.currentReader(), backend.created->item(1)) << c.name;
        }
    }
}

// The reader category's messages, and how many of them were logged when each caption was shown.
QStringList g_readerLog;

// Notes, for each caption, how many reader messages had been logged by then. Entry i of
// loggedBefore belongs to entry i of captions.
class CaptionAfterLogHost : public FakeHost
{
public:
    void showAlert(const QString &caption) override
    {
        loggedBefore << g_readerLog.size();
        FakeHost::showAlert(caption);
    }
    QList<qsizetype> loggedBefore;
};

// A socket refused because its folder is not this user's alone: the reason is in the journal before
// the status line shows it (and then "Device disconnected").
TEST(ReaderLinkTest, RefusedReaderSocketIsLoggedBeforeItIsShown)
{
    g_readerLog.clear();
    // A Qt message handler is a plain function pointer, so the lambda can capture nothing and has
    // to write to the global list. Messages of other categories are left out, and the earlier
    // handler is kept so it can be put back.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
        if (QLatin1String(context.category) == QLatin1String("dtr.reader"))
            g_readerLog << text;
    });
    QTemporaryDir shared;
    // QTemporaryDir makes its folder for the owner alone. Letting the group and others read and
    // enter it is what gets the socket refused.
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                         | QFileDevice::ReadOther | QFileDevice::ExeOther));
    fpsdk::SimulatedDeviceBackend backend(shared.filePath(QStringLiteral("reader.sock")));
    CaptionAfterLogHost host;
    TempPayrollFile payroll;
    ConnectionState state;
    state.DbConnection = std::move(payroll.connection);
    SqlTimeKeepingDatabase database{ConnectionRule(state)};
    FingerprintReaderLink link(host, database, backend);
    link.OpenFP();
    EXPECT_TRUE(link.SubscribeFP().ok());
    // Put back before the checks below, because a failing ASSERT leaves the test at once.
    qInstallMessageHandler(previous);
    ASSERT_EQ(host.captions.size(), 2);
    EXPECT_EQ(host.captions.last(), QStringLiteral("Device disconnected. Check connection."));
    // Only the refusal is logged in this category; the general "Device disconnected" caption adds
    // no message.
    ASSERT_EQ(g_readerLog.size(), 1);
    // A count of 1 at the first caption means the message was already in the log. If the caption
    // had come first, the count would be 0.
    EXPECT_EQ(host.loggedBefore.first(), 1) << "the reason was shown before it was logged";
    EXPECT_EQ(g_readerLog.first(), host.captions.first());
    EXPECT_TRUE(g_readerLog.first().contains(QStringLiteral("not this user's alone"))) << g_readerLog.first().toStdString();
}

} // namespace

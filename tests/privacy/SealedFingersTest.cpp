// Sealed fingers in a real embedded PAYROLL file: stored sealed, verified at the kiosk with the
// key, refused without it, a row moved to another employee or changed skipped; sealing the plain
// rows and rotating the key in batches that may be interrupted.
#include "database/ConnectionRule.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "fingerprint/devices/DemoFinger.h"
#include "fingerprint/sdk/FeatureExtractor.h"
#include "fingerprint/sdk/RawSampleProcessor.h"
#include "fp-synth/FingerprintSynthesizer.h"
#include "kiosk/reader/FingerprintReaderLink.h"
#include "privacy/TemplateProtection.h"
#include "support/TempPayrollFile.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Stands in for the kiosk's window: it supplies the typed number, keeps the captions shown and
// counts the accepted verifications. That count is what the tests look at.
class FakeHost : public FingerprintHost
{
public:
    QString employeeNumberText() const override { return number; }
    QString statusCaption() const override { return captions.isEmpty() ? QString() : captions.last(); }
    void showAlert(const QString &caption) override { captions << caption; }
    void setFingerprintPicture(const QImage &) override {}
    QSize fingerprintPictureSize() const override { return {120, 140}; }
    void ProcessVerified(const QString &) override { ++processed; }
    void letPendingEventsRun() override {}
    QWidget *subscriberWindow() override { return nullptr; }

    QString number;
    QStringList captions;
    int processed = 0;
};

class OneReader : public fpsdk::ReaderDevice
{
public:
    QString serialNumber() const override { return QStringLiteral("FAKE-1"); }
    fpsdk::Status subscribe(int, QWidget *) override { return fpsdk::Status::Ok; }
};

// A device list with a single reader. Positions start at 1, so item(0) and item(2) both give
// nullptr.
class OneReaderDevices : public fpsdk::ReaderDevices
{
public:
    int count() const override { return 1; }
    fpsdk::ReaderDevice *item(int position) override { return position == 1 ? &reader : nullptr; }
    OneReader reader;
};

class OneReaderBackend : public fpsdk::DeviceBackend
{
public:
    fpsdk::DevicesCreateResult createDevices() override
    {
        auto devices = std::make_unique<OneReaderDevices>();
        // The pointer is taken before ownership moves to the caller. It stays valid only as long
        // as the caller keeps the devices, so use it while the link is alive.
        created = devices.get();
        return {std::move(devices), {}};
    }
    OneReaderDevices *created = nullptr;
};

// The seed stands for the finger and the impression number for one placing of it: the same seed
// with another number gives a different picture of the same finger.
fpsdk::RawSamplePtr impressionOf(std::uint64_t seed, int impression)
{
    return std::make_shared<fpsdk::RawSample>(fpsynth::FingerprintSynthesizer::impression(seed, impression), 500);
}

// Takes the path of a real enrollment, from raw sample to converted sample to extracted template,
// and returns the exported bytes, so the stored records are ones the matcher can really use.
QByteArray recordOf(std::uint64_t seed, int impression)
{
    fpsdk::Sample sample;
    fpsdk::Template t;
    EXPECT_EQ(fpsdk::RawSampleProcessor().convert(*impressionOf(seed, impression), sample), fpsdk::Status::Ok);
    EXPECT_EQ(fpsdk::FeatureExtractor().extract(sample, fpsdk::FeatureExtractor::Enrollment, t), fpsdk::Status::Ok);
    return t.exportBytes();
}

class SealedFingersTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; the tests then share this record, which none
    // of them changes. The seed belongs to employee 100, and the record is made from impression 0.
    static void SetUpTestSuite()
    {
        owner = DemoFinger::seedForEmployee(QStringLiteral("100"));
        ownerRecord = recordOf(owner, 0);
    }

    SealedFingersTest()
    {
        payroll.addEmployee(QStringLiteral("100"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}, {});
        payroll.addEmployee(QStringLiteral("200"), QStringLiteral("Cruz"), QStringLiteral("Ben"), {}, {});
        // The employees must be added before this line: the connection moves into state, and
        // payroll.connection is empty from here on. Admin and database are both built on the moved
        // connection, so what one writes the other reads.
        state.DbConnection = std::move(payroll.connection);
        admin = std::make_unique<SqlPayrollAdministration>(*state.DbConnection, DatabaseSettings::Kind::Embedded);
        database = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(state));
    }

    // The cast is not checked at run time; it holds because this fixture works on an embedded file
    // only.
    QSqlDatabase db() { return static_cast<EmbeddedConnection *>(state.DbConnection.get())->database(); }

    // Returns the bytes as stored, without opening them. Ordering by id makes two calls
    // comparable, which the test for unchanged rows relies on.
    QList<QByteArray> storedRows()
    {
        QList<QByteArray> rows;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT FingerPrint FROM tbcFingerPrint ORDER BY id")));
        while (q.next())
            rows << q.value(0).toByteArray();
        return rows;
    }

    // Writes past the administration class, so nothing is sealed and no consent is asked for: this
    // is how plain, moved and damaged rows get into the table.
    void insertRow(const QString &empNum, int finger, const QByteArray &bytes)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES (?, ?, ?)"));
        q.addBindValue(empNum);
        q.addBindValue(finger);
        q.addBindValue(bytes);
        EXPECT_TRUE(q.exec());
    }

    // The owner's finger placed at a kiosk given these keys, with the number 100 typed; the times
    // the kiosk took it for employee 100.
    int verifiedAtKiosk(std::shared_ptr<const TemplateProtection> given)
    {
        FakeHost host;
        OneReaderBackend backend;
        FingerprintReaderLink link(host, *database, backend, std::move(given));
        // Opening comes first: backend.created is null until createDevices has run, and the sample
        // below is sent through it.
        link.OpenFP();
        EXPECT_TRUE(link.SubscribeFP().ok());
        host.number = QStringLiteral("100");
        // Impression 5, while the stored record comes from impression 0: a match has to come from
        // the finger, not from equal bytes. The signal is emitted by hand, and the count is read
        // as soon as emit returns.
        emit backend.created->item(1)->SampleAcquired(impressionOf(owner, 5));
        return host.processed;
    }

    static inline std::uint64_t owner;
    static inline QByteArray ownerRecord;
    TempPayrollFile payroll;
    // Owns the connection after the constructor. It stands above admin and database so that it is
    // destroyed after both.
    ConnectionState state;
    std::unique_ptr<SqlPayrollAdministration> admin;
    std::unique_ptr<SqlTimeKeepingDatabase> database;
    // Must stay above keys: members are initialized in the order they are declared, and keys
    // copies this one into its list.
    const TemplateKey key = TemplateKey::generate();
    std::shared_ptr<const TemplateProtection> keys = std::make_shared<const TemplateProtection>(QList<TemplateKey>{key});
};

TEST_F(SealedFingersTest, RegisteredFingerIsStoredSealedAndVerifiesOnlyWithTheKey)
{
    admin->setTemplateProtection(keys);
    ASSERT_TRUE(admin->replaceFinger(QStringLiteral("100"), 2, {ownerRecord}).ok());
    const QList<QByteArray> rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    // First that the row is marked as sealed, then that 40 bytes from inside the record don't
    // appear in it. The mark alone would not show that the contents are hidden.
    EXPECT_TRUE(TemplateProtection::isSealed(rows.first()));
    EXPECT_FALSE(rows.first().contains(ownerRecord.mid(30, 40))) << "the minutiae are readable in the database";

    EXPECT_EQ(verifiedAtKiosk(keys), 1);
    // The wrong key and the empty protection are tried on the same row that has just verified, so
    // only the key can make the difference.
    EXPECT_EQ(verifiedAtKiosk(std::make_shared<const TemplateProtection>(QList<TemplateKey>{TemplateKey::generate()})), 0)
        << "verified with a wrong key";
    EXPECT_EQ(verifiedAtKiosk(std::make_shared<const TemplateProtection>()), 0) << "verified without a key";

    const DbResult<QList<PayrollAdministration::RegisteredImpression>> opened = admin->registeredImpressions();
    ASSERT_TRUE(opened.ok());
    ASSERT_EQ(opened.value.size(), 1);
    // Opening gives back exactly the bytes that were registered, not just a record that matches.
    EXPECT_EQ(opened.value.first().record, ownerRecord);

    // A tool without the key neither searches nor writes plain rows beside sealed ones.
    admin->setTemplateProtection(nullptr);
    // With sealed rows in the table and no key, the search fails as a whole instead of returning
    // an empty list, which would look like no duplicates.
    EXPECT_FALSE(admin->registeredImpressions().ok());
    EXPECT_FALSE(admin->replaceFinger(QStringLiteral("200"), 1, {ownerRecord}).ok());
    // The refused registration for employee 200 left the table byte for byte as it was.
    EXPECT_EQ(storedRows(), rows);
}

TEST_F(SealedFingersTest, RowMovedToAnotherEmployeeOrChangedIsSkippedAndTheOthersVerify)
{
    // Employee 200's own finger, sealed for 200, copied to 100: it does not verify as 100's.
    insertRow(QStringLiteral("100"), 2, keys->seal(QStringLiteral("200"), 2, ownerRecord));
    // The finger placed is the very one in the row and the key is right. It is refused because the
    // row was sealed for number 200 and is opened for 100.
    EXPECT_EQ(verifiedAtKiosk(keys), 0);

    QByteArray changed = keys->seal(QStringLiteral("100"), 2, ownerRecord);
    // Flips one bit in the fifth byte from the end; the start of the row, where its mark and key
    // id stand, is left alone.
    changed[changed.size() - 5] = char(changed.at(changed.size() - 5) ^ 0x40);
    insertRow(QStringLiteral("100"), 2, changed);
    insertRow(QStringLiteral("100"), 2, keys->seal(QStringLiteral("100"), 2, ownerRecord));
    // Employee 100 now has three rows: the one sealed for 200, the changed one and a good one. The
    // good one comes last, so the kiosk must get past two that don't open.
    EXPECT_EQ(verifiedAtKiosk(keys), 1) << "a damaged row stopped the others";

    admin->setTemplateProtection(keys);
    const DbResult<QList<PayrollAdministration::RegisteredImpression>> opened = admin->registeredImpressions();
    ASSERT_TRUE(opened.ok());
    // Of the three rows only the good one is returned, and the call still succeeds: a damaged row
    // is left out, while a missing key fails the whole call.
    EXPECT_EQ(opened.value.size(), 1) << "damaged rows went into the duplicate search";
}

TEST_F(SealedFingersTest, PlainRowsAreSealedAndAKeyIsRotatedInBatchesThatMayBeInterrupted)
{
    for (int finger = 1; finger <= 5; ++finger)
        insertRow(QStringLiteral("100"), finger, ownerRecord);
    // All five rows hold the same finger, yet the count is 1: one placing is processed once,
    // however many rows match.
    EXPECT_EQ(verifiedAtKiosk(nullptr), 1) << "plain rows of an older database stopped verifying";

    admin->setTemplateProtection(keys);
    // Starts at -1, so that the 0 expected below shows the call has set it.
    int damaged = -1;
    // Batches of two with no limit on their number (-1): the five rows go as 2, 2 and 1, and the
    // value is the total sealed.
    const DbResult<int> sealed = admin->sealTemplates(2, -1, &damaged);
    ASSERT_TRUE(sealed.ok()) << sealed.status.description().toStdString();
    EXPECT_EQ(sealed.value, 5);
    EXPECT_EQ(damaged, 0);
    for (const QByteArray &row : storedRows())
        EXPECT_EQ(TemplateProtection::keyIdOf(row), key.id());
    EXPECT_EQ(admin->templateKeyIds().value, QList<quint32>{key.id()});

    // Rotation: the new key seals, the old one still opens; stopped after one batch of two.
    const TemplateKey next = TemplateKey::generate();
    // The order matters: the first key in the list seals, the others only open. With the two
    // swapped, rows would go on being sealed under the old key.
    const auto both = std::make_shared<const TemplateProtection>(QList<TemplateKey>{next, key});
    admin->setTemplateProtection(both);
    // The limit of one batch plays the interruption: two rows are under the new key and three
    // still under the old.
    ASSERT_TRUE(admin->sealTemplates(2, 1, &damaged).ok());
    int underNew = 0;
    for (const QByteArray &row : storedRows())
        underNew += TemplateProtection::keyIdOf(row) == next.id() ? 1 : 0;
    EXPECT_EQ(underNew, 2);
    EXPECT_EQ(admin->templateKeyIds().value.size(), 2) << "the old key was forgotten while rows still use it";
    // The table is mixed at this point, so a kiosk needs both keys until the rotation has
    // finished.
    EXPECT_EQ(verifiedAtKiosk(both), 1) << "a kiosk given both keys fails during the rotation";

    // Resumed: the rest, and the old key is no longer needed.
    const DbResult<int> rest = admin->sealTemplates(2, -1, &damaged);
    ASSERT_TRUE(rest.ok());
    // Only the rows not yet under the new key are taken: 5 less the 2 already done leaves 3, so a
    // resumed run doesn't start over.
    EXPECT_EQ(rest.value, 3);
    for (const QByteArray &row : storedRows())
        EXPECT_EQ(TemplateProtection::keyIdOf(row), next.id());
    EXPECT_EQ(admin->templateKeyIds().value, QList<quint32>{next.id()});
    EXPECT_EQ(verifiedAtKiosk(std::make_shared<const TemplateProtection>(QList<TemplateKey>{next})), 1);
    EXPECT_EQ(verifiedAtKiosk(keys), 0) << "the old key still opens rows";

    AuditFilter filter;
    const DbResult<QList<AuditEntry>> audit = admin->auditEntries(filter);
    ASSERT_TRUE(audit.ok());
    int seals = 0;
    for (const AuditEntry &entry : audit.value)
        seals += entry.action == QLatin1String("fingers seal") ? 1 : 0;
    // One entry per batch, not per row or per call: three batches for the first sealing (2, 2, 1),
    // one before the interruption, and two for the rest (2, 1).
    EXPECT_EQ(seals, 3 + 1 + 2);
}

} // namespace

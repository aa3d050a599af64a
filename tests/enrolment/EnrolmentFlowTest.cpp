// Registering fingers with real prints: through the simulated reader's socket and libfprint's
// virtual-image driver, into a real SQLite file; the stored rows through the administration
// interface on the file and on the PostgreSQL server of scripts/with-postgres.
#include "database/admin/SqlPayrollAdministration.h"
#include "database/contract/PayrollUnderTest.h"
#include "enrolment/DuplicateSearch.h"
#include "enrolment/FingerRegistration.h"
#include "enrolment/ImpressionCheck.h"
#include "enrolment/LiveEnrolment.h"
#include "fingerprint/devices/LibfprintReader.h"
#include "fingerprint/devices/SimulatedReader.h"
#include "fp-synth/HostilePictures.h"
#include "support/TempPayrollFile.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Lets a QVariant carry the sample pointer, as recorded or queued signal arguments need; the
// fixture also registers the type at run time.
Q_DECLARE_METATYPE(fpsdk::RawSamplePtr)

namespace {

using Outcome = enrolment::EnrolmentSession::Outcome;

// One picture stands for the whole collection: when it is absent the result is empty, and the
// tests that need prints skip themselves.
QString printsDir()
{
    const QString dir = qEnvironmentVariable("DTR_FINGERPRINTS_DIR");
    return QFileInfo::exists(dir + QStringLiteral("/fvc2002-db1b/101_1.png")) ? dir : QString();
}

// The two numbers name the picture, so print(101, 2) reads fvc2002-db1b/101_2.png. The finger here
// is the one in the collection, not the finger index stored for an employee.
fpsdk::GreyImage print(int finger, int impression)
{
    fpsdk::RawSample raw;
    fpsdk::RawSample::fromFile(QStringLiteral("%1/fvc2002-db1b/%2_%3.png").arg(printsDir()).arg(finger).arg(impression), 500, raw);
    return raw.image();
}

// What dtr-reader place --image sends.
bool placeOnSimulatedReader(const QString &socketPath, const fpsdk::GreyImage &image)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return false;
    // The sizes in the text line announce the raw bytes that follow: a 388 by 374 picture is sent
    // as "PLACE 388 374 500" and a newline, then 145112 grey bytes.
    socket.write("PLACE " + QByteArray::number(image.width) + ' ' + QByteArray::number(image.height) + " 500\n");
    socket.write(reinterpret_cast<const char *>(image.data.data()), qsizetype(image.data.size()));
    // qWaitFor keeps this thread's events running while the reply is awaited, which a blocking
    // read would not. The wait ends at a newline, when the other side closes, or after five
    // seconds; whatever has arrived by then must be exactly "OK" to count.
    QByteArray reply;
    (void)QTest::qWaitFor([&] {
        reply += socket.readAll();
        return reply.endsWith('\n') || socket.state() == QLocalSocket::UnconnectedState;
    }, 5000);
    return reply.trimmed() == "OK";
}

// Sends one command, whose closing newline the caller supplies, and returns the reply without its
// line end. An empty result means no connection or no answer in time.
QByteArray requestSimulatedReader(const QString &socketPath, const QByteArray &line)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write(line);
    QByteArray reply;
    (void)QTest::qWaitFor([&] {
        reply += socket.readAll();
        return reply.endsWith('\n');
    }, 5000);
    return reply.trimmed();
}

// A real print made poor in the ways a person at the reader gets it wrong.
fpsdk::GreyImage corner(const fpsdk::GreyImage &image, int side)
{
    // The square is cut from the middle of the picture, not from a corner. With a side of 110, a
    // 388 by 374 picture gives x0 = 139 and y0 = 132. The side must not exceed either dimension,
    // or the offsets turn negative and at() is asked for pixels outside the picture.
    fpsdk::GreyImage part(side, side);
    const int x0 = (image.width - side) / 2, y0 = (image.height - side) / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            part.at(x, y) = image.at(x0 + x, y0 + y);
    return part;
}
// Takes the picture by value, so the caller's good print stays as it was. Contrast is squeezed
// around a light grey: with a divisor of 12, black (0) becomes 190 and white (255) becomes 210.
// The divisor must be at least 3, because 2 would turn white into 263, which does not fit a byte.
fpsdk::GreyImage faded(fpsdk::GreyImage image, int divisor)
{
    for (auto &v : image.data)
        v = std::uint8_t(200 + (int(v) - 128) / divisor);
    return image;
}

// Gives each test a fresh SQLite payroll file with two employees and no fingers, plus a simulated
// reader listening in the same temporary folder. Prints travel through the reader's socket into a
// LiveEnrolment, a FingerRegistration stores what the session kept, and the tests read the rows
// back through admin.
class EnrolmentFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (printsDir().isEmpty())
            GTEST_SKIP() << "the real fingerprint sets are not beside the repository";
        qRegisterMetaType<fpsdk::RawSamplePtr>();
        file.addEmployee(QStringLiteral("10001"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}, {});
        file.addEmployee(QStringLiteral("10002"), QStringLiteral("Cruz"), QStringLiteral("Ben"), {}, {});
        QString error;
        devices = fpsdk::SimulatedReaderDevices::listen(socketPath, &error);
        ASSERT_TRUE(devices) << error.toStdString();
    }

    // Places the prints one after another and waits for each judgement; the outcomes in order.
    QList<Outcome> place(enrolment::LiveEnrolment &live, const QList<fpsdk::GreyImage> &images)
    {
        QList<Outcome> outcomes;
        // The lambda writes to the local list, while live belongs to the caller and outlasts this
        // method. That is why the connection is cut before returning: a later judgement would
        // otherwise write to a list that no longer exists.
        const QMetaObject::Connection judged = QObject::connect(&live, &enrolment::LiveEnrolment::impressionJudged, &live,
                         [&](const enrolment::Impression &, Outcome outcome, const QString &reason, int, int) {
                             outcomes << outcome;
                             // Reasons pile up over several calls of place, unlike the outcomes,
                             // so a test that looks them up by position clears the list first or
                             // calls place once.
                             reasons << reason;
                         });
        for (const fpsdk::GreyImage &image : images) {
            if (!live.isRunning())
                break; // a session that ended takes no more impressions
            // Waiting for the list to grow before the next print goes out keeps one judgement per
            // print, so the outcomes line up with the images. A session that ends early gives a
            // shorter list.
            const qsizetype before = outcomes.size();
            EXPECT_TRUE(placeOnSimulatedReader(socketPath, image));
            EXPECT_TRUE(QTest::qWaitFor([&] { return outcomes.size() > before; }, 10000));
        }
        QObject::disconnect(judged);
        return outcomes;
    }

    // Registers finger of empNum from the given prints of db1b's finger; the registration's result.
    enrolment::FingerRegistration::Result registerFinger(const QString &empNum, int finger, int print_, QList<int> impressions,
                                                         bool allowDuplicate = false)
    {
        // finger is the index stored for the employee, while print_ picks the finger in the
        // picture collection: (7, 102, {1, 2, 3}) stores three pictures of 102 as finger 7. The
        // order is fixed: prepare, watch, start, place, store.
        enrolment::FingerRegistration registration(admin, empNum, finger, allowDuplicate);
        EXPECT_TRUE(registration.prepare().ok());
        // The session asks for as many impressions as the list holds, so one refused print leaves
        // it incomplete.
        enrolment::LiveEnrolment live(devices.get(), finger, int(impressions.size()));
        // Hooked up before the reader starts, so that even the first impression is searched for a
        // duplicate.
        registration.watch(live.session());
        QString error;
        EXPECT_TRUE(live.start(&error)) << error.toStdString();
        QList<fpsdk::GreyImage> images;
        for (int k : impressions)
            images << print(print_, k);
        place(live, images);
        return registration.store(live.session());
    }

    // Counts stored impressions, not fingers: two fingers of three impressions each give 6.
    int rows(const QString &empNum)
    {
        const auto fingers = admin.registeredFingers(empNum);
        int count = 0;
        for (const auto &f : fingers.value)
            count += f.impressions;
        return count;
    }

    // The order of these members matters: admin borrows the file's connection and socketPath lies
    // in its folder, so file must be built first and destroyed last.
    TempPayrollFile file;
    SqlPayrollAdministration admin{*file.connection, DatabaseSettings::Kind::Embedded};
    QString socketPath = file.dir.filePath(QStringLiteral("reader.sock"));
    std::unique_ptr<fpsdk::SimulatedReaderDevices> devices;
    QStringList reasons;
};

// The repeated registration of finger 2 matches rows already stored, and duplicates are not
// allowed, so it also shows that an employee's own fingers do not count as duplicates.
TEST_F(EnrolmentFlowTest, ThreeGoodImpressionsRegisterTheFingerAndReplaceOnlyIt)
{
    ASSERT_TRUE(registerFinger(QStringLiteral("10001"), 7, 102, {1, 2, 3}).status.ok());
    const auto first = registerFinger(QStringLiteral("10001"), 2, 101, {1, 2, 3});
    ASSERT_TRUE(first.status.ok()) << first.status.description().toStdString();
    // Registered again: that finger's rows are replaced, the other finger stays.
    ASSERT_TRUE(registerFinger(QStringLiteral("10001"), 2, 101, {2, 3, 4}).status.ok());
    const auto fingers = admin.registeredFingers(QStringLiteral("10001"));
    ASSERT_TRUE(fingers.ok());
    ASSERT_EQ(fingers.value.size(), 2);
    // Finger 7 was registered first but stands second: the list comes in order of finger number.
    // Three impressions instead of six show that the second registration replaced the first.
    EXPECT_EQ(fingers.value.at(0).finger, 2);
    EXPECT_EQ(fingers.value.at(0).impressions, 3);
    EXPECT_TRUE(fingers.value.at(0).registeredAt.isValid());
    EXPECT_EQ(fingers.value.at(1).finger, 7);
    EXPECT_EQ(fingers.value.at(1).impressions, 3);
}

// Each poor picture is followed by a good print in the same session. The pair shows both halves of
// the rule: the poor one is refused without being kept, and the session still takes the next one.
TEST_F(EnrolmentFlowTest, PoorImpressionsAreRefusedWithAReasonAndAskedAgain)
{
    const fpsdk::GreyImage good = print(101, 1);
    const struct
    {
        const char *name;
        fpsdk::GreyImage image;
        // Compared as the beginning of the reason only, so the wording after it may change freely.
        const char *reason;
    } cases[] = {
        {"the finger's tip only", corner(good, 110), "too small"},
        {"a faded, smudged print", faded(good, 12), "smudged"},
        {"a white picture", fpsdk::GreyImage(300, 300, 255), "no finger found"},
        // Pictures whose texture the filtering would turn into ridges and minutiae.
        {"random noise", fpsynth::HostilePictures::noise(388, 374, 1), "not a fingerprint"},
        {"a photo", fpsynth::HostilePictures::photo(388, 374, 4), "not a fingerprint"},
        {"printed text", fpsynth::HostilePictures::text(388, 374, 2, 3), "not a fingerprint"},
        {"parallel stripes", fpsynth::HostilePictures::stripes(388, 374, 9, 30), "not a fingerprint"},
    };
    for (const auto &c : cases) {
        // A new session for each case starts with nothing kept, so a count of 1 at the end can
        // only come from the good print.
        enrolment::LiveEnrolment live(devices.get(), 2, 3);
        QString error;
        ASSERT_TRUE(live.start(&error));
        // Needed because place appends: without it, position 0 would still hold the reason from
        // the first case.
        reasons.clear();
        const QList<Outcome> outcomes = place(live, {c.image, print(101, 1)});
        ASSERT_EQ(outcomes.size(), 2) << c.name;
        EXPECT_EQ(outcomes.at(0), Outcome::Refused) << c.name;
        EXPECT_TRUE(reasons.at(0).startsWith(QLatin1String(c.reason))) << c.name << ": " << reasons.at(0).toStdString();
        EXPECT_EQ(outcomes.at(1), Outcome::Accepted) << c.name << ": the next good impression counts";
        EXPECT_EQ(live.session().kept(), 1) << c.name;
    }
}

TEST_F(EnrolmentFlowTest, AnImpressionOfAnotherFingerIsAskedAgain)
{
    enrolment::LiveEnrolment live(devices.get(), 2, 3);
    QString error;
    ASSERT_TRUE(live.start(&error));
    QSignalSpy completed(&live, &enrolment::LiveEnrolment::completed);
    // The third print comes from finger 104 among prints of 101. It is not kept, so the session
    // holds two impressions after it and completes with the fourth print.
    const QList<Outcome> outcomes = place(live, {print(101, 1), print(101, 2), print(104, 1), print(101, 3)});
    EXPECT_EQ(outcomes, (QList<Outcome>{Outcome::Accepted, Outcome::Accepted, Outcome::Disagrees, Outcome::Accepted}));
    EXPECT_TRUE(reasons.at(2).startsWith(QLatin1String("not the same finger")));
    EXPECT_EQ(completed.count(), 1);
}

// A partial first impression (a corner of the finger: 14 minutiae, quality 50) passes the checks
// but shares too little with the fuller impressions after it. It is the one asked for again.
TEST(EnrolmentSession, AWeakFirstImpressionIsTakenAgainNotTheBetterOnesAfterIt)
{
    if (printsDir().isEmpty())
        GTEST_SKIP() << "the real fingerprint sets are not beside the repository";
    auto judged = [](const fpsdk::GreyImage &image) { return enrolment::ImpressionCheck::check(fpsdk::RawSample(image, 500)); };
    const fpsdk::GreyImage full = print(105, 1);
    fpsdk::GreyImage corner(210, 210);
    // Copies the bottom right square: in a 388 by 374 picture, columns 178 to 387 and rows 164 to
    // 373.
    for (int y = 0; y < corner.height; ++y)
        for (int x = 0; x < corner.width; ++x)
            corner.at(x, y) = full.at(full.width - corner.width + x, full.height - corner.height + y);
    const enrolment::Impression weak = judged(corner);
    // The weak impression has to pass the single-picture check, or the session's choice between
    // impressions would not be tested at all. The exact quality on the next line guards the
    // sample: if the measure changes, this fails before the later steps mislead.
    ASSERT_TRUE(weak.accepted) << weak.reason.toStdString();
    EXPECT_EQ(weak.quality, 50);

    enrolment::EnrolmentSession session(3);
    EXPECT_EQ(session.offer(weak), Outcome::Accepted);
    const enrolment::Impression better = judged(print(105, 4));
    EXPECT_GT(better.quality, weak.quality);
    // Accepted here does not mean that both are kept: the better impression takes the place of the
    // weak one, so the count stays at 1.
    EXPECT_EQ(session.offer(better), Outcome::Accepted);
    EXPECT_TRUE(session.droppedEarlier());
    EXPECT_EQ(session.kept(), 1);
    EXPECT_EQ(session.offer(judged(print(105, 5))), Outcome::Accepted);
    // The flag speaks of the latest offer only and is false again once an offer drops nothing.
    EXPECT_FALSE(session.droppedEarlier());
    EXPECT_EQ(session.offer(judged(print(105, 2))), Outcome::Accepted);
    // Four offers make three kept impressions: numbers 4, 5 and 2 of finger 105. The minutiae
    // count tells that number 4 now stands first.
    ASSERT_TRUE(session.isComplete());
    EXPECT_EQ(session.impressions().first().minutiae, better.minutiae) << "the weak one is gone";

    // An impression of another finger disagrees with both kept ones: it is the odd one out, however full.
    enrolment::EnrolmentSession pair(3);
    EXPECT_EQ(pair.offer(weak), Outcome::Accepted);
    EXPECT_EQ(pair.offer(judged(print(105, 2))), Outcome::Accepted);
    // Two impressions that agree are already kept, so the newcomer is rejected and neither is
    // dropped. With only one kept, as in the session above, the lower quality decided instead.
    EXPECT_EQ(pair.offer(judged(print(104, 1))), Outcome::Disagrees);
    EXPECT_EQ(pair.kept(), 2);
}

TEST_F(EnrolmentFlowTest, AFingerRegisteredToAnotherEmployeeIsRefusedAtItsFirstImpressionUnlessAllowed)
{
    ASSERT_TRUE(registerFinger(QStringLiteral("10001"), 2, 101, {1, 2, 3}).status.ok());
    // Finger 101 is stored as finger 2 of employee 10001 and offered here as finger 6 of 10002:
    // the search goes by the print and not by the finger index.
    enrolment::FingerRegistration registration(admin, QStringLiteral("10002"), 6);
    ASSERT_TRUE(registration.prepare().ok());
    enrolment::LiveEnrolment live(devices.get(), 6, 3);
    registration.watch(live.session());
    QString error;
    ASSERT_TRUE(live.start(&error));
    QSignalSpy failed(&live, &enrolment::LiveEnrolment::failed);
    // The first impression is searched as soon as it is taken; no second one is asked for.
    EXPECT_EQ(place(live, {print(101, 4), print(101, 5)}), QList<Outcome>{Outcome::Duplicate});
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(),
              QStringLiteral("this finger is already registered to employee 10001: nothing was stored."));
    // Storing after the failed session must be refused as well, and the result still names the
    // employee who has the finger.
    const auto refused = registration.store(live.session());
    EXPECT_FALSE(refused.status.ok());
    EXPECT_EQ(refused.duplicate.empNum, QStringLiteral("10001"));
    EXPECT_EQ(rows(QStringLiteral("10002")), 0);

    // Impressions 4, 5 and 7 differ from the stored 1, 2 and 3, so the match rests on the finger
    // and not on equal pictures. When allowed, the rows are stored and the duplicate is still
    // reported.
    const auto allowed = registerFinger(QStringLiteral("10002"), 6, 101, {4, 5, 7}, true);
    ASSERT_TRUE(allowed.status.ok());
    EXPECT_TRUE(allowed.duplicateAllowed);
    EXPECT_EQ(allowed.duplicate.empNum, QStringLiteral("10001"));
    EXPECT_EQ(rows(QStringLiteral("10002")), 3);
}

TEST_F(EnrolmentFlowTest, RemovingAFingerLeavesTheOthers)
{
    ASSERT_TRUE(registerFinger(QStringLiteral("10001"), 2, 101, {1, 2, 3}).status.ok());
    ASSERT_TRUE(registerFinger(QStringLiteral("10001"), 3, 102, {1, 2, 3}).status.ok());
    const auto removed = admin.removeFingers(QStringLiteral("10001"), 2);
    ASSERT_TRUE(removed.ok());
    // The result counts deleted rows, one for each impression, not fingers.
    EXPECT_EQ(removed.value, 3);
    const auto fingers = admin.registeredFingers(QStringLiteral("10001"));
    ASSERT_EQ(fingers.value.size(), 1);
    EXPECT_EQ(fingers.value.at(0).finger, 3);
    // Finger 0 stands for all of the employee's fingers; here only the three rows of finger 3 are
    // left.
    EXPECT_EQ(admin.removeFingers(QStringLiteral("10001"), 0).value, 3);
    EXPECT_EQ(rows(QStringLiteral("10001")), 0);
}

TEST_F(EnrolmentFlowTest, FailuresLeaveNothingWritten)
{
    // These three rows are the state that the last step of this test must find untouched.
    ASSERT_TRUE(registerFinger(QStringLiteral("10001"), 2, 101, {1, 2, 3}).status.ok());

    // An employee number that does not exist: refused before any finger is asked for.
    enrolment::FingerRegistration unknown(admin, QStringLiteral("99999"), 2);
    EXPECT_TRUE(unknown.prepare().description().contains(QLatin1String("99999")));

    // The reader unplugged after one impression.
    {
        enrolment::FingerRegistration registration(admin, QStringLiteral("10002"), 3);
        ASSERT_TRUE(registration.prepare().ok());
        enrolment::LiveEnrolment live(devices.get(), 3, 3);
        QString error;
        ASSERT_TRUE(live.start(&error));
        QSignalSpy failed(&live, &enrolment::LiveEnrolment::failed);
        // One of the three wanted impressions is taken, so the session is under way but incomplete
        // when the reader goes.
        place(live, {print(102, 1)});
        EXPECT_EQ(requestSimulatedReader(socketPath, "DISCONNECT\n"), QByteArray("OK"));
        ASSERT_EQ(failed.count(), 1);
        EXPECT_TRUE(failed.at(0).at(0).toString().contains(QLatin1String("removed")));
        EXPECT_FALSE(registration.store(live.session()).status.ok());
        // Plugged in again because the next block starts a session on the same devices.
        EXPECT_EQ(requestSimulatedReader(socketPath, "CONNECT\n"), QByteArray("OK"));
    }
    EXPECT_EQ(rows(QStringLiteral("10002")), 0);

    // A finger lifted too early: the reader gives no picture, and the impression is asked again.
    {
        enrolment::LiveEnrolment live(devices.get(), 3, 3);
        QString error;
        ASSERT_TRUE(live.start(&error));
        QSignalSpy judged(&live, &enrolment::LiveEnrolment::impressionJudged);
        // A null sample is handed straight to the session's entry point, without the socket, to
        // stand for a capture that gave no picture.
        live.offer(nullptr);
        ASSERT_EQ(judged.count(), 1);
        // Argument 1 of the signal is the outcome and argument 2 the reason; argument 0 is the
        // impression itself.
        EXPECT_EQ(judged.at(0).at(1).value<Outcome>(), Outcome::Refused);
        EXPECT_TRUE(judged.at(0).at(2).toString().startsWith(QLatin1String("lifted too early")));
    }

    // The database failing half-way through the rows: the finger's earlier rows are all still there.
    const QByteArray good = admin.registeredImpressions().value.first().record;
    // The first record is valid and the second is null, so the failure falls between two rows.
    // Three impressions afterwards, not one or none, show that the whole replacement was undone.
    EXPECT_FALSE(admin.replaceFinger(QStringLiteral("10001"), 2, {good, QByteArray()}).ok());
    const auto fingers = admin.registeredFingers(QStringLiteral("10001"));
    ASSERT_EQ(fingers.value.size(), 1);
    EXPECT_EQ(fingers.value.at(0).impressions, 3);
}

// Writes one image to the virtual-image driver's socket: width, height (native int32), grey bytes.
bool feedVirtualImage(const QString &socketPath, const fpsdk::GreyImage &image)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // The length is capped one byte short of the field, and the structure starts zeroed, so the
    // path stays terminated. A longer path would be cut and name another file, so the folder's
    // path has to be short enough.
    std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    const std::int32_t size[2] = {image.width, image.height};
    // A short write counts as failure, and the pixels are not sent once the size has failed. The
    // descriptor is closed on either path.
    bool ok = ::write(fd, size, sizeof size) == ssize_t(sizeof size);
    ok = ok && ::write(fd, image.data.data(), image.data.size()) == ssize_t(image.data.size());
    ::close(fd);
    return ok;
}

// The record registration stores for a picture of the real sets (empty when the checks refuse it).
QByteArray registrationRecord(const char *set, int finger, int impression)
{
    fpsdk::RawSample raw;
    fpsdk::RawSample::fromFile(QStringLiteral("%1/%2/%3_%4.png").arg(printsDir(), QLatin1String(set)).arg(finger).arg(impression), 500, raw);
    // Goes through the same check as live enrolment, so the searches below run on records of the
    // kind a registration would hold.
    return enrolment::ImpressionCheck::check(raw).fingerTemplate.exportBytes();
}

// A company large enough that the search shares its fingers among the cores: the one finger
// registered twice is found wherever it stands, and an unregistered finger is taken for nobody's.
TEST(DuplicateSearch, FindsTheFingerInAnyShareOfALargeCompany)
{
    if (printsDir().isEmpty())
        GTEST_SKIP() << "the real fingerprint sets are not beside the repository";
    auto record = [](int finger, int impression) { return registrationRecord("fvc2002-db1b", finger, impression); };
    QList<QByteArray> others;
    // Eight different fingers, 103 to 110, fill the company; neither 101 nor 102 is among them,
    // which leaves 101 for the planted match and 102 for the stranger.
    for (int finger = 103; finger <= 110; ++finger)
        others << record(finger, 1);
    const QByteArray registeredTwice = record(101, 1);
    QList<fpsdk::Template> newcomer;
    // Impressions 2, 3 and 4 are used because impression 1 is the stored one; the search must
    // recognise the finger, not an identical record.
    for (int k : {2, 3, 4}) {
        fpsdk::Template t;
        ASSERT_TRUE(fpsdk::isOk(t.importBytes(record(101, k))));
        newcomer << t;
    }
    QList<fpsdk::Template> stranger;
    for (int k : {1, 2, 3}) {
        fpsdk::Template t;
        ASSERT_TRUE(fpsdk::isOk(t.importBytes(record(102, k))));
        stranger << t;
    }
    // The first, a middle and the last place, so that a share left out or cut short at either end
    // of the list would show.
    for (const int at : {0, 700, 1499}) {
        QList<PayrollAdministration::RegisteredImpression> company;
        // Repeating eight records saves extracting 1500. With at = 0, employee 20700 gets
        // others.at(700 % 8), which is index 4, finger 107; with at = 700 that employee holds
        // finger 101 instead and must be the one found.
        for (int e = 0; e < 1500; ++e) {
            const QString empNum = QString::number(20000 + e);
            company << PayrollAdministration::RegisteredImpression{
                empNum, 2, e == at ? registeredTwice : others.at(e % others.size())};
        }
        const enrolment::DuplicateSearch search(company);
        ASSERT_EQ(search.size(), 1500);
        const auto found = search.find(newcomer, QStringLiteral("newcomer"));
        EXPECT_TRUE(found.found) << at;
        EXPECT_EQ(found.empNum, QString::number(20000 + at));
        // The second argument names the employee whose own rows are left out. The planted finger
        // is then the only match and is skipped, so nothing is found.
        EXPECT_FALSE(search.find(newcomer, QString::number(20000 + at)).found) << "the employee's own finger";
        EXPECT_FALSE(search.find(stranger, QStringLiteral("newcomer")).found);
    }
}

// The first round compares one stored impression with one new one. A faint finger crossed by
// creases (FVC2004 DB2 finger 107) shares little between its first impression and its fullest
// later one (0.13 where the kiosk wants 0.34), yet registered again it must be found.
TEST(DuplicateSearch, FindsAFaintFingerWhoseImpressionsShareLittle)
{
    if (printsDir().isEmpty())
        GTEST_SKIP() << "the real fingerprint sets are not beside the repository";
    auto record = [](int finger, int impression) { return registrationRecord("fvc2004-db2b", finger, impression); };
    QList<PayrollAdministration::RegisteredImpression> company;
    // Ten fingers with three impressions each give 30 records, and the finger number doubles as
    // the employee number. The search must therefore name "107", not merely find somebody.
    for (int finger = 101; finger <= 110; ++finger)
        for (int k : {1, 2, 3})
            company << PayrollAdministration::RegisteredImpression{QString::number(finger), 2, record(finger, k)};
    QList<fpsdk::Template> again;
    for (int k : {4, 5, 6}) {
        fpsdk::Template t;
        ASSERT_TRUE(fpsdk::isOk(t.importBytes(record(107, k))));
        again << t;
    }
    const auto found = enrolment::DuplicateSearch(company).find(again, QStringLiteral("newcomer"));
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.empNum, QStringLiteral("107"));
}

TEST(LibfprintEnrolment, AFingerRegistersThroughTheVirtualImageDriver)
{
    if (printsDir().isEmpty())
        GTEST_SKIP() << "the real fingerprint sets are not beside the repository";
    TempPayrollFile file;
    file.addEmployee(QStringLiteral("10001"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}, {});
    SqlPayrollAdministration admin(*file.connection, DatabaseSettings::Kind::Embedded);
    const QString socketPath = file.dir.filePath(QStringLiteral("virtual-image.sock"));
    // Both variables are set before the device list is built, because libfprint reads them while
    // looking for devices. The whitelist keeps a real reader on the machine out of the count,
    // which must be 1.
    qputenv("FP_VIRTUAL_IMAGE", QFile::encodeName(socketPath));
    qputenv("FP_DRIVERS_WHITELIST", "virtual_image");
    fpsdk::LibfprintReaderDevices devices;
    ASSERT_EQ(devices.count(), 1);

    enrolment::FingerRegistration registration(admin, QStringLiteral("10001"), 1);
    ASSERT_TRUE(registration.prepare().ok());
    enrolment::LiveEnrolment live(&devices, 1, 3);
    QString error;
    ASSERT_TRUE(live.start(&error)) << error.toStdString();
    QSignalSpy judged(&live, &enrolment::LiveEnrolment::impressionJudged);
    QSignalSpy completed(&live, &enrolment::LiveEnrolment::completed);
    // The socket file appears once the driver listens; a picture fed earlier would find nothing to
    // connect to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socketPath); }, 5000));
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(feedVirtualImage(socketPath, print(101, k)));
        // Each picture is judged before the next is fed, so a timeout names the impression that
        // got stuck.
        ASSERT_TRUE(QTest::qWaitFor([&] { return judged.count() >= k; }, 15000)) << "impression " << k;
    }
    ASSERT_EQ(completed.count(), 1);
    ASSERT_TRUE(registration.store(live.session()).status.ok());
    EXPECT_EQ(admin.registeredFingers(QStringLiteral("10001")).value.value(0).impressions, 3);
}

// The stored rows through the administration interface, on the file and on the server.
class FingerStoreTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        QString why;
        // Null means that this backend is not available here; the reason goes into the skip
        // message.
        payroll = PayrollUnderTest::make(QString::fromLatin1(GetParam()), &why);
        if (!payroll)
            GTEST_SKIP() << why.toStdString();
        // Clears what an earlier test may have left, since the tests below count rows over the
        // whole store.
        ASSERT_TRUE(payroll->reset().ok());
        auto opened = payroll->open(QStringLiteral("desk"));
        ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
        session = std::move(opened.value);
        // Must agree with the backend behind the session, because the administration is told the
        // kind and not left to find it out.
        kind = QLatin1String(GetParam()) == QLatin1String("embedded") ? DatabaseSettings::Kind::Embedded
                                                                        : DatabaseSettings::Kind::PostgreSql;
        admin = std::make_unique<SqlPayrollAdministration>(*session, kind);
        // The two employees stand in different tables: 10001 in tbcMaster with a department that
        // has a description, 20002 only in tbpMaster with code D9, which has none. Lookups
        // therefore have to cover both tables.
        for (const char *row : {"INSERT INTO tbcDepartment (Code, Description) VALUES ('D1', 'Accounting')",
                                "INSERT INTO tbcMaster (empnum, Lastname, Firstname, MiddleName, DepartmentCode) "
                                "VALUES ('10001', 'Reyes', 'Ana', 'Lim', 'D1')",
                                "INSERT INTO tbpMaster (empnum, Lastname, Firstname, DepartmentCode) VALUES ('20002', 'Cruz', 'Ben', 'D9')"})
            ASSERT_TRUE(session->query(QString::fromLatin1(row), {}).ok()) << row;
    }

    // Destroyed from the bottom up: admin borrows the session, and the session was opened by
    // payroll.
    std::unique_ptr<PayrollUnderTest> payroll;
    std::unique_ptr<DbSession> session;
    DatabaseSettings::Kind kind = DatabaseSettings::Kind::Embedded;
    std::unique_ptr<SqlPayrollAdministration> admin;
};

TEST_P(FingerStoreTest, EmployeesAreFoundByNumberOrName)
{
    const auto card = admin->fingerEmployee(QStringLiteral("10001"));
    ASSERT_TRUE(card.ok()) << card.status.description().toStdString();
    EXPECT_TRUE(card.value.found);
    EXPECT_EQ(card.value.name, QStringLiteral("Reyes, Ana Lim"));
    EXPECT_EQ(card.value.department, QStringLiteral("Accounting"));
    // Without a description for D9, the code itself is shown as the department.
    EXPECT_EQ(admin->fingerEmployee(QStringLiteral("20002")).value.department, QStringLiteral("D9"));
    EXPECT_FALSE(admin->fingerEmployee(QStringLiteral("30003")).value.found);

    const struct
    {
        const char *text;
        // A part of the number or name is enough, and case does not matter: "e" finds Reyes and
        // Ben. "%" and "_" must find nobody; taken as SQL wildcards they would match both. The
        // lists are compared in order, so results come sorted by number.
        QStringList found;
    } cases[] = {{"1000", {"10001"}}, {"cru", {"20002"}}, {"e", {"10001", "20002"}}, {"%", {}}, {"_", {}}};
    for (const auto &c : cases) {
        const auto found = admin->findFingerEmployees(QString::fromLatin1(c.text), 10);
        ASSERT_TRUE(found.ok()) << found.status.description().toStdString();
        QStringList numbers;
        for (const auto &e : found.value)
            numbers << e.empNum;
        EXPECT_EQ(numbers, c.found) << c.text;
    }
}

TEST_P(FingerStoreTest, RowsWithoutADateStayUndated)
{
    // Registered before the registration date was kept (schema step 001 leaves them without one).
    ASSERT_TRUE(session->query(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES (?, ?, ?)"),
                               {QStringLiteral("10001"), 1, QByteArray("old record")})
                    .ok());
    auto fingers = admin->registeredFingers(QStringLiteral("10001"));
    ASSERT_TRUE(fingers.ok()) << fingers.status.description().toStdString();
    ASSERT_EQ(fingers.value.size(), 1);
    EXPECT_FALSE(fingers.value.at(0).registeredAt.isValid());

    // Stored through the administration, unlike the row above, which was inserted directly to
    // leave its date empty; this path is the one that sets a date.
    ASSERT_TRUE(admin->replaceFinger(QStringLiteral("20002"), 2, {QByteArray("a"), QByteArray("b")}).ok());
    fingers = admin->registeredFingers(QStringLiteral("20002"));
    ASSERT_EQ(fingers.value.size(), 1);
    EXPECT_EQ(fingers.value.at(0).impressions, 2);
    // Two minutes either way allow for a slow run, yet a date shifted by a time zone would fail.
    EXPECT_LT(qAbs(fingers.value.at(0).registeredAt.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_FALSE(admin->registeredFingers(QStringLiteral("10001")).value.at(0).registeredAt.isValid());
    // One undated row and the two just stored.
    EXPECT_EQ(admin->registeredImpressions().value.size(), 3);
}

TEST_P(FingerStoreTest, AFailedReplacementKeepsTheEarlierRows)
{
    ASSERT_TRUE(admin->replaceFinger(QStringLiteral("10001"), 2, {QByteArray("a"), QByteArray("b")}).ok());
    const struct
    {
        const char *name;
        QString empNum;
        int finger;
        // Every case but the first and third offers at least one usable record to employee 10001,
        // so the refusal has to come from the rule named in the case.
        QList<QByteArray> records;
    } cases[] = {
        {"unknown employee", QStringLiteral("30003"), 2, {QByteArray("c")}},
        {"finger outside 1-10", QStringLiteral("10001"), 11, {QByteArray("c")}},
        {"no impression", QStringLiteral("10001"), 2, {}},
        {"the database refusing the second row", QStringLiteral("10001"), 2, {QByteArray("c"), QByteArray()}},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(admin->replaceFinger(c.empNum, c.finger, c.records).ok()) << c.name;
        const auto impressions = admin->registeredImpressions();
        ASSERT_EQ(impressions.value.size(), 2) << c.name;
        // The count alone could not tell old rows from new ones if two had been written; the first
        // record still being "a" does.
        EXPECT_EQ(impressions.value.at(0).record, QByteArray("a")) << c.name;
    }
    EXPECT_EQ(admin->removeFingers(QStringLiteral("10001"), 0).value, 2);
    // Removing again finds nothing and reports 0 rows.
    EXPECT_EQ(admin->removeFingers(QStringLiteral("10001"), 0).value, 0);
}

// Each string serves three times: it picks the backend, decides the kind in SetUp and ends the
// test's name. GoogleTest accepts only letters, digits and underscores there, so a new backend
// needs such a name.
INSTANTIATE_TEST_SUITE_P(Backends, FingerStoreTest, ::testing::Values("embedded", "postgresql"),
                         [](const ::testing::TestParamInfo<const char *> &row) { return std::string(row.param); });

} // namespace

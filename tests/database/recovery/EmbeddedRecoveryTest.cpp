// The embedded file under a kiosk that runs for months: other processes writing to the same
// file at the same moment, and the file deleted, moved or replaced while the kiosk has it open.
#include "database/ControlCode.h"
#include "database/DatabaseOpener.h"
#include "database/embedded/EmbeddedBackup.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/embedded/EmbeddedProcedures.h"
#include "support/TempPayrollFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

#include <stdio.h>

#include <gtest/gtest.h>

namespace {

const char *const kWriterVariable = "DTR_TEST_PUNCH_WRITER";

QStringList punchArguments(const QString &empNum, int second)
{
    const QDateTime at = QDateTime(QDate(2026, 3, 2), QTime(6, 0)).addSecs(second);
    const QString code = second % 2 ? QStringLiteral("3") : QStringLiteral("1");
    return {empNum, at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), code, ControlCode::make(code, at),
            QStringLiteral("T01")};
}

int countRows(const QString &path, const QString &where = QStringLiteral("1 = 1"))
{
    auto c = EmbeddedConnection::open(path, QStringLiteral("counter"));
    if (!c.ok())
        return -1;
    const auto counted = c.value->query(QStringLiteral("SELECT count(*) FROM tbcHandPunch WHERE ") + where, {});
    EXPECT_TRUE(counted.ok()) << counted.status.description().toStdString();
    return counted.value.value(0, 0).toInt();
}

// Run by the test below in processes of their own: saves count punches of one employee as a
// kiosk does, one connection for all; fails at the first punch not saved.
TEST(EmbeddedWriter, SavesThePunchesItIsGiven)
{
    const QStringList job = qEnvironmentVariable(kWriterVariable).split(QLatin1Char(';'));
    if (job.size() != 3)
        GTEST_SKIP() << "run by ConcurrentWriters in a process of its own";
    auto opened = EmbeddedConnection::open(job.at(0), QStringLiteral("writer-") + job.at(1));
    ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
    const int count = job.at(2).toInt();
    for (int i = 0; i < count; ++i) {
        const DbStatus saved =
            opened.value->executeProcedure(QStringLiteral("proc_TIMEKEEPING_SaveHandPunch"), punchArguments(job.at(1), i));
        ASSERT_TRUE(saved.ok()) << "punch " << i << ": " << saved.description().toStdString();
    }
}

// Three kiosks on one file, and an administrator's import holding the file for a second: every
// punch waits its turn within the busy timeout and is saved exactly once.
TEST(EmbeddedRecovery, ConcurrentWritersAllSave)
{
    TempPayrollFile payroll;
    const QStringList employees{QStringLiteral("301"), QStringLiteral("302"), QStringLiteral("303")};
    for (const QString &empNum : employees)
        payroll.addEmployee(empNum, QStringLiteral("Cruz"), QStringLiteral("Ana"), {}, {});
    const int perWriter = 150;

    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString &empNum : employees) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWriterVariable),
                           QStringLiteral("%1;%2;%3").arg(payroll.path, empNum).arg(perWriter));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=EmbeddedWriter.SavesThePunchesItIsGiven")});
        ASSERT_TRUE(process->waitForStarted(10000));
        writers.push_back(std::move(process));
    }
    // An import that holds the write lock for a second while the kiosks punch.
    {
        QSqlDatabase db = payroll.connection->database();
        ASSERT_TRUE(EmbeddedProcedures::beginWrite(db).ok());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES ('IMP', 'Imported')")));
        QThread::msleep(1000);
        ASSERT_TRUE(db.commit());
    }
    for (auto &process : writers) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAll().right(2000).toStdString();
    }
    EXPECT_EQ(countRows(payroll.path), perWriter * int(employees.size()));
    EXPECT_EQ(countRows(payroll.path, QStringLiteral("id IN (SELECT min(id) FROM tbcHandPunch GROUP BY empnum, TransDate)")),
              perWriter * int(employees.size()))
        << "a punch was stored twice";
}

enum class FileFault { Deleted, Moved, Replaced };

struct FileFaultCase
{
    const char *name;
    FileFault fault;
};

class EmbeddedFileFault : public ::testing::TestWithParam<FileFaultCase>
{
};

// The kiosk's session (as the kiosk opens it) on a file that is deleted, moved away or replaced
// by a copy: the next access fails, nothing goes into the file that left the path, and once a
// file is at the path again the access after uses it.
TEST_P(EmbeddedFileFault, NextAccessFailsThenTheFileAtThePathIsUsed)
{
    TempPayrollFile payroll;
    payroll.addEmployee(QStringLiteral("100"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}, {});
    payroll.exec(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T01')"), {TempPayrollFile::kHost});
    payroll.connection.reset();

    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::Embedded;
    settings.file = payroll.path;
    DatabaseOpener opener(settings, TempPayrollFile::kHost);
    auto opened = opener.open({}, {}, QStringLiteral("PAYROLL"), {});
    ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
    DbSession &kiosk = *opened.value;
    const QString save = QStringLiteral("proc_TIMEKEEPING_SaveHandPunch");
    ASSERT_TRUE(kiosk.executeProcedure(save, punchArguments(QStringLiteral("100"), 0)).ok());
    ASSERT_EQ(countRows(payroll.path), 1);

    const QString copy = payroll.dir.filePath(QStringLiteral("copy.db"));
    const QString away = payroll.dir.filePath(QStringLiteral("away.db"));
    ASSERT_TRUE(QFile::copy(payroll.path, copy));
    switch (GetParam().fault) {
    case FileFault::Deleted: ASSERT_TRUE(QFile::remove(payroll.path)); break;
    case FileFault::Moved: ASSERT_TRUE(QFile::rename(payroll.path, away)); break;
    case FileFault::Replaced:
        // As an administrator restores a file: a new file renamed over the old one.
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(payroll.path).constData()), 0);
        ASSERT_TRUE(QFile::copy(payroll.path, copy));
        break;
    }

    const DbStatus noticed = kiosk.executeProcedure(save, punchArguments(QStringLiteral("100"), 1));
    EXPECT_FALSE(noticed.ok()) << "a punch went into a file that is no longer at the path";
    EXPECT_TRUE(noticed.description().contains(QStringLiteral("deleted, moved or replaced")))
        << noticed.description().toStdString();

    if (GetParam().fault != FileFault::Replaced) {
        EXPECT_FALSE(kiosk.executeProcedure(save, punchArguments(QStringLiteral("100"), 2)).ok())
            << "saved with no file at the path";
        ASSERT_TRUE(QFile::copy(copy, payroll.path)); // the administrator puts a file back
        QThread::msleep(1100);                         // past the pause after a failed reopening
    }
    ASSERT_TRUE(kiosk.executeProcedure(save, punchArguments(QStringLiteral("100"), 3)).ok());
    EXPECT_EQ(countRows(payroll.path, QStringLiteral("TransDate = '2026-03-02 06:00:03'")), 1);
    EXPECT_EQ(countRows(payroll.path, QStringLiteral("TransDate IN ('2026-03-02 06:00:01', '2026-03-02 06:00:02')")), 0);
    if (GetParam().fault == FileFault::Moved) {
        EXPECT_EQ(countRows(away, QStringLiteral("TransDate > '2026-03-02 06:00:00'")), 0)
            << "a punch went into the moved file";
        EXPECT_EQ(countRows(away, QStringLiteral("TransDate = '2026-03-02 06:00:00'")), 1)
            << "the punch saved before the move stayed in the log left at the old path";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, EmbeddedFileFault,
                         ::testing::Values(FileFaultCase{"Deleted", FileFault::Deleted},
                                           FileFaultCase{"Moved", FileFault::Moved},
                                           FileFaultCase{"Replaced", FileFault::Replaced}),
                         [](const ::testing::TestParamInfo<FileFaultCase> &faultCase) {
                             return std::string(faultCase.param.name);
                         });

// What any program opening the file at path finds: SQLite's integrity verdict and the punches.
struct Found
{
    QString integrity;
    int punches = -1;
};

Found openAndCheck(const QString &path)
{
    auto c = EmbeddedConnection::open(path, QStringLiteral("checker"));
    if (!c.ok())
        return {c.status.description(), -1};
    const auto checked = c.value->query(QStringLiteral("PRAGMA integrity_check"), {});
    const auto counted = c.value->query(QStringLiteral("SELECT count(*) FROM tbcHandPunch"), {});
    return {checked.ok() ? checked.value.value(0, 0).toString() : checked.status.description(),
            counted.ok() ? counted.value.value(0, 0).toInt() : -1};
}

// A payroll file with employee 100 at a terminal of this host, its log put into the file.
void prepareKioskFile(TempPayrollFile &payroll)
{
    payroll.addEmployee(QStringLiteral("100"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}, {});
    payroll.exec(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T01')"), {TempPayrollFile::kHost});
    QSqlQuery checkpoint(payroll.connection->database());
    ASSERT_TRUE(checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
}

const QString kSave = QStringLiteral("proc_TIMEKEEPING_SaveHandPunch");

// A site moves a copy of the file as it was (a backup) over the live file while a kiosk has it
// open. The kiosk's punches since are in the log beside the path; read with the new file, they
// would appear in it (same base) or break its indexes. Once the kiosk has noticed the new file,
// whoever opens the path reads the new file alone.
TEST(EmbeddedReplacedFile, TheKioskLeavesNoLogOfTheOldFileAtThePath)
{
    TempPayrollFile payroll;
    prepareKioskFile(payroll);
    const QString backup = payroll.dir.filePath(QStringLiteral("backup.db"));
    ASSERT_TRUE(QFile::copy(payroll.path, backup));
    payroll.connection.reset();

    auto kiosk = EmbeddedConnection::open(payroll.path, TempPayrollFile::kHost);
    ASSERT_TRUE(kiosk.ok()) << kiosk.status.description().toStdString();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(kiosk.value->executeProcedure(kSave, punchArguments(QStringLiteral("100"), i)).ok());
    ASSERT_GT(QFileInfo(payroll.path + QStringLiteral("-wal")).size(), 0) << "the punches are in the log";

    ASSERT_EQ(::rename(QFile::encodeName(backup).constData(), QFile::encodeName(payroll.path).constData()), 0);
    EXPECT_FALSE(kiosk.value->executeProcedure(kSave, punchArguments(QStringLiteral("100"), 20)).ok());

    const Found found = openAndCheck(payroll.path);
    EXPECT_EQ(found.integrity, QStringLiteral("ok"));
    EXPECT_EQ(found.punches, 0) << "the old file's punches appear in the new file";
}

// A backup taken while another process saves punches as fast as it can holds, as of one moment,
// every punch committed before it began, in order, and is a sound file; a copy of the file alone
// misses what is still in the log.
TEST(EmbeddedBackupTest, BackupWhileAKioskWritesHoldsEveryCommittedPunch)
{
    TempPayrollFile payroll;
    prepareKioskFile(payroll);
    const int total = 400;
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWriterVariable), QStringLiteral("%1;100;%2").arg(payroll.path).arg(total));
    writer.setProcessEnvironment(environment);
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=EmbeddedWriter.SavesThePunchesItIsGiven")});
    ASSERT_TRUE(writer.waitForStarted(10000));
    while (countRows(payroll.path) < 20 && writer.state() == QProcess::Running)
        QThread::msleep(20);

    for (int b = 0; b < 4 && writer.state() == QProcess::Running; ++b) {
        const QString copy = payroll.dir.filePath(QStringLiteral("backup-%1.db").arg(b));
        const int before = countRows(payroll.path);
        ASSERT_TRUE(EmbeddedBackup::copyTo(*payroll.connection, copy).ok());
        const int after = countRows(payroll.path);
        const Found found = openAndCheck(copy);
        EXPECT_EQ(found.integrity, QStringLiteral("ok"));
        EXPECT_GE(found.punches, before) << "a punch committed before the backup is missing";
        EXPECT_LE(found.punches, after);
        const QString last = QDateTime(QDate(2026, 3, 2), QTime(6, 0)).addSecs(found.punches - 1)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(countRows(copy, QStringLiteral("TransDate <= '%1'").arg(last)), found.punches)
            << "the backup is not the punches up to one moment";
        EXPECT_FALSE(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther)) << "fingerprints for all to read";
    }
    ASSERT_TRUE(writer.waitForFinished(120000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAll().right(2000).toStdString();
    EXPECT_EQ(countRows(payroll.path), total);
    EXPECT_FALSE(EmbeddedBackup::copyTo(*payroll.connection, payroll.dir.filePath(QStringLiteral("backup-0.db"))).ok())
        << "an existing file was overwritten";
}

// Restoring through the live database while a kiosk has it open: the kiosk sees the backup's
// content at once and goes on saving into the same file, which stays sound.
TEST(EmbeddedRestore, TheRunningKioskSeesTheRestoredContent)
{
    TempPayrollFile payroll;
    prepareKioskFile(payroll);
    const QString backup = payroll.dir.filePath(QStringLiteral("backup.db"));
    ASSERT_TRUE(EmbeddedBackup::copyTo(*payroll.connection, backup).ok());
    payroll.connection.reset();

    auto kiosk = EmbeddedConnection::open(payroll.path, TempPayrollFile::kHost);
    ASSERT_TRUE(kiosk.ok());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(kiosk.value->executeProcedure(kSave, punchArguments(QStringLiteral("100"), i)).ok());

    auto admin = EmbeddedConnection::open(payroll.path, QStringLiteral("admin"));
    ASSERT_TRUE(admin.ok());
    const DbStatus restored = EmbeddedBackup::restoreFrom(*admin.value, backup);
    ASSERT_TRUE(restored.ok()) << restored.description().toStdString();
    admin.value.reset();

    const auto seen = kiosk.value->query(QStringLiteral("SELECT count(*) FROM tbcHandPunch"), {});
    ASSERT_TRUE(seen.ok()) << seen.status.description().toStdString();
    EXPECT_EQ(seen.value.value(0, 0).toInt(), 0) << "the kiosk still sees the punches made after the backup";
    EXPECT_TRUE(kiosk.value->executeProcedure(kSave, punchArguments(QStringLiteral("100"), 9)).ok());
    kiosk.value.reset();
    const Found found = openAndCheck(payroll.path);
    EXPECT_EQ(found.integrity, QStringLiteral("ok"));
    EXPECT_EQ(found.punches, 1);
}

// A file that cannot be restored is refused before anything is written: the live database keeps
// its content.
TEST(EmbeddedRestore, RefusesWhatIsNoSoundPayrollFile)
{
    TempPayrollFile payroll;
    prepareKioskFile(payroll);
    ASSERT_TRUE(payroll.connection->executeProcedure(kSave, punchArguments(QStringLiteral("100"), 0)).ok());
    const QString text = payroll.dir.filePath(QStringLiteral("notes.db"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QString other = payroll.dir.filePath(QStringLiteral("other.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(other);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE tbcHandPunch (id INTEGER PRIMARY KEY)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    const struct
    {
        QString file;
        const char *says;
    } cases[] = {
        {payroll.dir.filePath(QStringLiteral("missing.db")), "does not exist"},
        {payroll.dir.path(), "not a regular file"},
        {text, "cannot be read as a database"},
        {other, "is not a PAYROLL database"},
        {payroll.path, "the live database itself"},
    };
    for (const auto &refused : cases) {
        const DbStatus status = EmbeddedBackup::restoreFrom(*payroll.connection, refused.file);
        EXPECT_FALSE(status.ok()) << refused.says;
        EXPECT_TRUE(status.description().contains(QLatin1String(refused.says))) << status.description().toStdString();
    }
    EXPECT_EQ(countRows(payroll.path), 1);
}

// A kiosk's connection leaves checkpoints to its background checkpointer, which keeps the log
// from growing for as long as the kiosk runs: each burst of writes reuses the log from its start.
TEST(EmbeddedCheckpoints, TheLogStaysTheSizeOfOneBurstOfWrites)
{
    TempPayrollFile payroll;
    prepareKioskFile(payroll);
    payroll.connection.reset();
    auto kiosk = EmbeddedConnection::open(payroll.path, TempPayrollFile::kHost);
    ASSERT_TRUE(kiosk.ok());
    const QByteArray template_(64 * 1024, 'f');
    const qint64 burst = 32 * template_.size();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 32; ++i)
            ASSERT_TRUE(kiosk.value
                            ->query(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) "
                                                   "VALUES ('100', ?, ?)"),
                                    {round * 32 + i, template_})
                            .ok());
        QThread::msleep(EmbeddedCheckpointer::kDefaultIntervalMs * 3 / 2);
    }
    EXPECT_LT(QFileInfo(payroll.path + QStringLiteral("-wal")).size(), 2 * burst)
        << "the log grows with every write: nothing checkpoints it";
    EXPECT_EQ(openAndCheck(payroll.path).integrity, QStringLiteral("ok"));
}

} // namespace

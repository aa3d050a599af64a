// The embedded file under a kiosk that runs for months: other processes writing to the same
// file at the same moment, and the file deleted, moved or replaced while the kiosk has it open.
#include "database/ControlCode.h"
#include "database/DatabaseOpener.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/embedded/EmbeddedProcedures.h"
#include "support/TempPayrollFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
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
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, EmbeddedFileFault,
                         ::testing::Values(FileFaultCase{"Deleted", FileFault::Deleted},
                                           FileFaultCase{"Moved", FileFault::Moved},
                                           FileFaultCase{"Replaced", FileFault::Replaced}),
                         [](const ::testing::TestParamInfo<FileFaultCase> &faultCase) {
                             return std::string(faultCase.param.name);
                         });

} // namespace

// The tools that read pictures refuse, before opening it, a name that is no regular file: a
// FIFO would block them in open() for good, a folder would be read as nothing.
#include "tools/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString program(const char *name)
{
    return QDir(QStringLiteral(DTR_PROGRAMS_DIR)).filePath(QString::fromLatin1(name));
}

TEST(PictureFileTest, AFifoOrAFolderIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("finger.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString payroll = dir.filePath(QStringLiteral("payroll.db"));
    const QString admin = program("dtr-admin");
    ASSERT_TRUE(ProgramRun::of(admin, {"--database", payroll, "init"}).succeeded());
    const ProgramRun added = ProgramRun::of(admin, {"--database", payroll, "employee", "add", "10001", "--lastname",
                                                    "Cruz", "--firstname", "Ana"});
    ASSERT_TRUE(added.succeeded()) << added.err.toStdString();

    for (const QString &picture : {fifo, folder}) {
        struct Case
        {
            const char *what;
            QString program;
            QStringList arguments;
        };
        const Case cases[] = {
            {"dtr-admin enroll", admin, {"--database", payroll, "enroll", "10001", "--finger", "2", picture}},
            {"dtr-reader place --image", program("dtr-reader"),
             {"--socket", dir.filePath(QStringLiteral("reader.sock")), "place", "--image", picture}},
        };
        for (const Case &c : cases) {
            // A program blocked in open() is killed after the time given and fails here.
            const ProgramRun run = ProgramRun::of(c.program, c.arguments, QProcessEnvironment::systemEnvironment(), 10000);
            EXPECT_TRUE(run.finished) << c.what << " " << picture.toStdString() << " hangs";
            EXPECT_EQ(run.exitCode, 1) << c.what << " " << picture.toStdString();
            EXPECT_TRUE(run.err.contains(picture + QStringLiteral(": not a regular file")))
                << c.what << ": " << run.err.toStdString();
        }
    }
    const ProgramRun fingers = ProgramRun::of(admin, {"--database", payroll, "fingers", "10001"});
    EXPECT_EQ(fingers.out.trimmed(), QStringLiteral("finger,impressions,registered")) << "nothing was stored";
}

} // namespace

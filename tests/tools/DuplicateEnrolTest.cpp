// dtr-admin enroll from picture files refuses a finger already registered to another employee at
// its first picture: the files after it are never judged and nothing is stored.
#include "tools/ProgramRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString program(const char *name)
{
    return QDir(QStringLiteral(DTR_PROGRAMS_DIR)).filePath(QString::fromLatin1(name));
}

TEST(DuplicateEnrolTest, AFingerOfAnotherEmployeeIsRefusedAtItsFirstPicture)
{
    QTemporaryDir dir;
    const QString payroll = dir.filePath(QStringLiteral("payroll.db"));
    const QString admin = program("dtr-admin");
    ASSERT_TRUE(ProgramRun::of(admin, {"--database", payroll, "init"}).succeeded());
    // Both employees get the same name, so only the number in the refusal tells which one owns the
    // finger.
    for (const char *empNum : {"10001", "10002"}) {
        const ProgramRun added = ProgramRun::of(admin, {"--database", payroll, "employee", "add", empNum,
                                                        "--lastname", "Cruz", "--firstname", "Ana"});
        ASSERT_TRUE(added.succeeded()) << added.err.toStdString();
    }
    const ProgramRun synth = ProgramRun::of(program("fp-synth"), {"--seed", "7", "--impressions", "4", "--out", dir.path()});
    ASSERT_TRUE(synth.succeeded()) << synth.err.toStdString();
    // The files are named after the seed and the impression: picture(4) is 7_4.png.
    auto picture = [&](int k) { return dir.filePath(QStringLiteral("7_%1.png").arg(k)); };

    // Pictures 1 to 3 are enrolled; picture 4 is held back for the second employee.
    const ProgramRun first = ProgramRun::of(admin, {"--database", payroll, "enroll", "10001", "--finger", "2",
                                                    picture(1), picture(2), picture(3)});
    ASSERT_TRUE(first.succeeded()) << first.err.toStdString();

    // Picture 4 was not enrolled before, so the refusal must come from comparing fingers, not from
    // meeting the same file again. The finger number differs too (7, not 2), so the check cannot
    // depend on that number.
    const ProgramRun second = ProgramRun::of(admin, {"--database", payroll, "enroll", "10002", "--finger", "7",
                                                     picture(4), picture(2), picture(3)});
    EXPECT_EQ(second.exitCode, 1);
    // The message must name picture 4, the first in the list, although pictures 2 and 3 were
    // enrolled for 10001 as well.
    EXPECT_TRUE(second.err.contains(picture(4) + QStringLiteral(": this finger is already registered to employee 10001")))
        << second.err.toStdString();
    // The heading alone means that employee 10002 has no finger.
    const ProgramRun fingers = ProgramRun::of(admin, {"--database", payroll, "fingers", "10002"});
    EXPECT_EQ(fingers.out.trimmed(), QStringLiteral("finger,impressions,registered")) << "nothing was stored";
}

} // namespace

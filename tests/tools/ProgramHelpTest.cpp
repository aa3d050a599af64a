// Every program answers --help, -h and --version with exit 0 and without a display.
#include "tools/ProgramRun.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The environment of a console without any display or chosen Qt platform.
QProcessEnvironment withoutDisplay()
{
    // Starts from a copy of the real environment, so variables such as PATH stay. QT_QPA_PLATFORM
    // goes too: a value like "offscreen" set for the test run would let a program start its GUI
    // without a display and hide the fault this test looks for.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

struct Program
{
    const char *name;
    const char *mentions; // a word of its usage
};

// A new program needs a row here to be covered; its second entry must be text that its help
// prints.
const Program kPrograms[] = {
    {"dtr-kiosk", "--database-server"}, {"dtr-manager", "--config"},  {"dtr-controls", "--screenshots"},
    {"dtr-admin", "enroll"},            {"dtr-reader", "--impostor"}, {"fp-synth", "--seed"},
    {"dtr-bigdb", "--employees"},
};

TEST(ProgramHelpTest, EveryProgramPrintsItsUsageWithoutADisplay)
{
    for (const Program &p : kPrograms) {
        const QString program = QDir(QStringLiteral(DTR_PROGRAMS_DIR)).filePath(QString::fromLatin1(p.name));
        for (const char *option : {"--help", "-h"}) {
            const ProgramRun run = ProgramRun::of(program, {QString::fromLatin1(option)}, withoutDisplay());
            // EXPECT, not ASSERT, so that one failing program does not keep the others from being
            // tried.
            EXPECT_TRUE(run.succeeded()) << p.name << " " << option << ": exit " << run.exitCode << "\n"
                                         << run.err.toStdString();
            // Only standard output counts: a usage text printed as an error would fail here.
            EXPECT_TRUE(run.out.contains(QStringLiteral("usage"), Qt::CaseInsensitive)) << p.name << " " << option;
            EXPECT_TRUE(run.out.contains(QString::fromLatin1(p.mentions))) << p.name << " " << option << ":\n"
                                                                           << run.out.toStdString();
        }
        const ProgramRun version = ProgramRun::of(program, {QStringLiteral("--version")}, withoutDisplay());
        EXPECT_TRUE(version.succeeded()) << p.name << " --version";
        // The space after the name makes sure that the whole name was printed; what follows it is
        // left open.
        EXPECT_TRUE(version.out.startsWith(QString::fromLatin1(p.name) + QLatin1Char(' '))) << version.out.toStdString();
    }
}

} // namespace

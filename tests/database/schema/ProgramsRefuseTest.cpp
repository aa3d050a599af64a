// Each program on a database newer than it knows (by a step that changes what it uses) and on
// an older one: the kiosk shows one box, dtr-manager and dtr-admin fail with the message.
#include "database/DatabaseOpener.h"
#include "database/schema/SchemaHistory.h"
#include "database/schema/SchemaSteps.h"
#include "controls/support/RecordingMessageBoxes.h"
#include "dtr-manager/ManagerConnection.h"
#include "startup/modConnection.h"
#include "support/TempPayrollFile.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the kiosk start-up, the manager connection and the dtr-admin executable against the same
// three database states and checks that each accepts or refuses them alike. Every test loops over
// kCases, makes a new temporary file and has prepare() put it into the case's state before the
// program opens it by path. The said text is both the switch between acceptance and refusal and
// the message looked for. The first two programs run inside the test process, while dtr-admin is
// started as a process of its own.
struct Case
{
    const char *name;
    bool additive;          // of a later step recorded in the history
    bool older;             // the file made before the schema history and RegisteredAt instead
    const char *said;       // "" when the program works on it
};

const Case kCases[] = {
    {"newer by a step that changes", false, false, "newer than this program knows"},
    {"newer by an additive step", true, false, ""},
    {"older", false, true, "Run dtr-admin upgrade"},
};

// A registered kiosk's file, at the case's version.
void prepare(TempPayrollFile &file, const Case &c)
{
    // The name matches the host that the kiosk test hands to DatabaseOpener, so the kiosk finds
    // itself registered and a refusal can only come from the schema.
    file.exec(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T01')"), {TempPayrollFile::kHost});
    if (c.older) {
        file.exec(QStringLiteral("DROP TABLE tbcSchemaHistory"));
        file.exec(QStringLiteral("ALTER TABLE tbcFingerPrint DROP COLUMN RegisteredAt"));
        // The history table is gone by now, so there is nowhere to record a later step; additive
        // has no effect on an older case.
        return;
    }
    // One past the newest version, so the history has no gap and the additive flag alone separates
    // the two newer cases.
    file.exec(SchemaHistory::insertStatement(), {SchemaSteps::newestVersion() + 1, QStringLiteral("later"),
                                                 QStringLiteral("a later change"), c.additive ? 1 : 0, QStringLiteral("test")});
}

TEST(ProgramsRefuseTest, TheKioskShowsOneBoxAndNoForm)
{
    for (const Case &c : kCases) {
        TempPayrollFile file;
        prepare(file, c);
        StartupSettings settings;
        settings.database.file = file.path;
        DatabaseOpener opener(settings.database, TempPayrollFile::kHost);
        RecordingMessageBoxes boxes;
        modConnection connection(settings, opener, boxes, {});
        int forms = 0;
        // The callback stands in for showing the first form, so counting its calls shows whether
        // start-up got that far.
        const bool started = connection.Main([&] { ++forms; });
        if (!*c.said) {
            EXPECT_TRUE(started) << c.name;
            EXPECT_EQ(forms, 1) << c.name;
            continue;
        }
        EXPECT_FALSE(started) << c.name;
        EXPECT_EQ(forms, 0) << c.name;
        // ASSERT rather than EXPECT, because the lines below take the first box and there must be
        // one.
        ASSERT_EQ(boxes.shown.size(), 1) << c.name;
        EXPECT_TRUE(boxes.shown.first().text.contains(QString::fromLatin1(c.said)))
            << c.name << ": " << boxes.shown.first().text.toStdString();
        EXPECT_EQ(boxes.shown.first().icon, MessageIcon::Critical) << c.name;
    }
}

TEST(ProgramsRefuseTest, TheDeskWindowDoesNotOpen)
{
    for (const Case &c : kCases) {
        TempPayrollFile file;
        prepare(file, c);
        // Closes the test's own connection, so that the program under test opens the file by
        // itself.
        file.connection.reset();
        ManagerConnection connection;
        QString error;
        const bool opened = connection.open({QStringLiteral("dtr-manager"), QStringLiteral("--database"), file.path,
                                             QStringLiteral("--reader"), QStringLiteral("none")},
                                            &error);
        EXPECT_EQ(opened, !*c.said) << c.name << ": " << error.toStdString();
        // Where said is empty, contains() is true for any text, so the check above decides those
        // cases alone.
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.said))) << c.name << ": " << error.toStdString();
    }
}

TEST(ProgramsRefuseTest, DtrAdminFailsOnStderrButShowsAndUpgradesTheSchema)
{
    // Returns -1 when the program doesn't start, crashes or takes longer than a minute, which
    // can't be mistaken for the 0 and 1 expected below. In the first and last of these err keeps
    // its earlier text.
    auto run = [](const QStringList &args, QString *err) {
        QProcess admin;
        admin.start(QStringLiteral(DTR_ADMIN_PROGRAM), args);
        if (!admin.waitForFinished(60000))
            return -1;
        *err = QString::fromUtf8(admin.readAllStandardError());
        return admin.exitStatus() == QProcess::NormalExit ? admin.exitCode() : -1;
    };
    for (const Case &c : kCases) {
        TempPayrollFile file;
        prepare(file, c);
        file.connection.reset();
        QString err;
        const int code = run({QStringLiteral("--database"), file.path, QStringLiteral("terminal"), QStringLiteral("add"),
                              QStringLiteral("kiosk-09"), QStringLiteral("T09")},
                             &err);
        // A refusal must end as an ordinary exit with code 1, with the reason on stderr.
        EXPECT_EQ(code, *c.said ? 1 : 0) << c.name << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.said))) << c.name << ": " << err.toStdString();
        // The schema commands work on any PAYROLL file; upgrade brings the older one up to date.
        EXPECT_EQ(run({QStringLiteral("--database"), file.path, QStringLiteral("schema")}, &err), 0) << c.name << err.toStdString();
        // Success is expected for the newer files too, including the one that the terminal command
        // has just refused.
        EXPECT_EQ(run({QStringLiteral("--database"), file.path, QStringLiteral("upgrade")}, &err), 0) << c.name << err.toStdString();
        // The command refused above is repeated unchanged, which shows that the upgrade alone made
        // the file usable. The additive case isn't repeated, as its terminal was added the first
        // time.
        if (c.older) {
            EXPECT_EQ(run({QStringLiteral("--database"), file.path, QStringLiteral("terminal"), QStringLiteral("add"),
                           QStringLiteral("kiosk-09"), QStringLiteral("T09")},
                          &err),
                      0)
                << err.toStdString();
        }
    }
}

} // namespace

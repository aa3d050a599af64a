// dtr-admin's time sheet on a real file: the file written, or a message on
// stderr, a failing exit status and no file.
#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-admin/OfficeCommands.h"
#include "support/TempPayrollFile.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

class OfficeCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file.addEmployee(QStringLiteral("10201"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}, {});
        file.addEmployee(QStringLiteral("10203"), QStringLiteral("Reyes"), QStringLiteral("Lita"), {}, {});
        for (const auto &[when, type] : {std::pair{"2026-12-21 08:00:00", "1"}, std::pair{"2026-12-21 17:00:00", "3"}})
            file.exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                                     "VALUES ('10201', ?, ?, 'C', 'T01')"),
                      {QString::fromLatin1(when), QString::fromLatin1(type)});
    }
    int run(const QString &command)
    {
        out.clear();
        err.clear();
        QTextStream outStream(&out), errStream(&err);
        return OfficeCommands::runOnFile(file.path, TempPayrollFile::kHost, command.split(QLatin1Char(' ')), outStream,
                                         errStream);
    }

    // The audit entries of exports and locks, as "action|key|after".
    QStringList exportEntries()
    {
        SqlPayrollAdministration admin(*file.connection, DatabaseSettings::Kind::Embedded);
        const auto entries = admin.auditEntries({});
        EXPECT_TRUE(entries.ok()) << entries.status.description().toStdString();
        QStringList shown;
        for (const AuditEntry &e : entries.value)
            if (e.action == QLatin1String("export") || e.action.startsWith(QLatin1String("period")))
                shown << e.action + QLatin1Char('|') + e.recordKey + QLatin1Char('|') + e.after;
        return shown;
    }

    TempPayrollFile file;
    QString out;
    QString err;
};

TEST_F(OfficeCommandsTest, TimesheetFailsWithAMessageAndNoFile)
{
    const struct
    {
        const char *options;
        const char *message;
    } cases[] = {
        {"--from 2026-12-28 --to 2026-12-18", "The period ends (2026-12-18) before it starts (2026-12-28)."},
        {"--from 2026-12-01 --to 2026-12-31 --employee 99999",
         "Employee 99999 is not in the masters and has no punch in this period."},
    };
    for (const auto &c : cases) {
        const QString output = file.dir.filePath(QStringLiteral("refused.csv"));
        const int status = run(QStringLiteral("timesheet %1 --format csv --output %2")
                                   .arg(QString::fromLatin1(c.options), output));
        EXPECT_EQ(status, 1) << c.options;
        EXPECT_EQ(err.toStdString(), std::string("dtr-admin: ") + c.message + "\n");
        EXPECT_FALSE(QFile::exists(output)) << c.options;
    }
}

TEST_F(OfficeCommandsTest, TimesheetOfAnEmployeeWithoutPunchesShowsTheAbsences)
{
    const QString output = file.dir.filePath(QStringLiteral("reyes.csv"));
    ASSERT_EQ(run(QStringLiteral("timesheet --from 2026-12-21 --to 2026-12-23 --employee 10203 --format csv --output ")
                  + output),
              0)
        << err.toStdString();
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("empnum,Lastname,Firstname,DepartmentCode,Date,FirstIn,LastOut,Minutes,Hours,Flag,"
                             "Kind,Shift,Holiday,Scheduled,Worked,Regular,Late,Undertime,Overtime,Night,Break,Schedule,Corrected\r\n"
                             "10203,Reyes,Lita,,2026-12-21,,,0,0:00,ABSENT,absent,,,0,0,0,0,0,0,0,0,none,\r\n"
                             "10203,Reyes,Lita,,2026-12-22,,,0,0:00,ABSENT,absent,,,0,0,0,0,0,0,0,0,none,\r\n"
                             "10203,Reyes,Lita,,2026-12-23,,,0,0:00,ABSENT,absent,,,0,0,0,0,0,0,0,0,none,\r\n"
                             "10203,Reyes,Lita,,TOTAL,,,0,0:00,3 absent,,,,0,0,0,0,0,0,0,0,none,\r\n"));
}

TEST_F(OfficeCommandsTest, EveryExportIsAuditedWithItsPeriodAndFileButNoData)
{
    const QString punches = file.dir.filePath(QStringLiteral("punches.csv"));
    const QString sheet = file.dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_EQ(run(QStringLiteral("punches --from 2026-12-21 --to 2026-12-21 --employee 10201 --output ") + punches), 0)
        << err.toStdString();
    ASSERT_EQ(run(QStringLiteral("timesheet --from 2026-12-01 --to 2026-12-31 --format pdf --output ") + sheet), 0)
        << err.toStdString();
    EXPECT_EQ(exportEntries(),
              (QStringList{QStringLiteral("export|punches csv|{\"employee\":\"10201\",\"file\":\"%1\","
                                          "\"from\":\"2026-12-21\",\"to\":\"2026-12-21\"}")
                               .arg(punches),
                           QStringLiteral("export|timesheet pdf|{\"file\":\"%1\",\"from\":\"2026-12-01\","
                                          "\"to\":\"2026-12-31\"}")
                               .arg(sheet)}));
}

TEST_F(OfficeCommandsTest, TimesheetLocksItsPeriodOnlyWhenAskedAndOnlyWithTheFile)
{
    const QString first = file.dir.filePath(QStringLiteral("december.csv"));
    ASSERT_EQ(run(QStringLiteral("timesheet --from 2026-12-01 --to 2026-12-31 --format csv --lock --output ") + first), 0)
        << err.toStdString();
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_EQ(exportEntries(),
              (QStringList{QStringLiteral("period lock|period 1|{\"from\":\"2026-12-01\",\"reason\":\"exported to "
                                          "december.csv\",\"to\":\"2026-12-31\"}"),
                           QStringLiteral("export|timesheet csv|{\"file\":\"%1\",\"from\":\"2026-12-01\","
                                          "\"locked\":\"period 1\",\"to\":\"2026-12-31\"}")
                               .arg(first)}));

    // A period overlapping the lock cannot be locked again: no file, no export entry, the reason given.
    const QString second = file.dir.filePath(QStringLiteral("again.csv"));
    EXPECT_EQ(run(QStringLiteral("timesheet --from 2026-12-15 --to 2027-01-15 --format csv --lock --output ") + second), 1);
    EXPECT_EQ(err.toStdString(), "dtr-admin: Nothing was exported: the period could not be locked. The period overlaps "
                                 "the locked period 1 (2026-12-01 to 2026-12-31).\n");
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(exportEntries().size(), 2);

    // Without --lock the same export is written and nothing more is locked.
    EXPECT_EQ(run(QStringLiteral("timesheet --from 2026-12-15 --to 2027-01-15 --format csv --output ") + second), 0);
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(exportEntries().filter(QStringLiteral("period lock")).size(), 1);
}

} // namespace

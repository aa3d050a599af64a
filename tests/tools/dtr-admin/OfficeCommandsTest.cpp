// dtr-admin's time sheet on a real file: the file written, or a message on
// stderr, a failing exit status and no file.
#include "dtr-admin/OfficeCommands.h"
#include "support/TempPayrollFile.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Runs office commands on a payroll file with two employees and keeps what the last command
// printed in out and err.
class OfficeCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cruz has punches on one day and Reyes has none, so a test can pick an employee with or
        // without attendance. Neither has a middle name or a department.
        file.addEmployee(QStringLiteral("10201"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}, {});
        file.addEmployee(QStringLiteral("10203"), QStringLiteral("Reyes"), QStringLiteral("Lita"), {}, {});
        for (const auto &[when, type] : {std::pair{"2026-12-21 08:00:00", "1"}, std::pair{"2026-12-21 17:00:00", "3"}})
            file.exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                                     "VALUES ('10201', ?, ?, 'C', 'T01')"),
                      {QString::fromLatin1(when), QString::fromLatin1(type)});
    }
    int run(const QString &command)
    {
        // Emptied first, because a test may run several commands and compares the whole error text
        // of each.
        out.clear();
        err.clear();
        QTextStream outStream(&out), errStream(&err);
        // The command gets the file's path, not the fixture's connection. It is split at every
        // space, so the path of an output file must not contain one.
        return OfficeCommands::runOnFile(file.path, TempPayrollFile::kHost, command.split(QLatin1Char(' ')), outStream,
                                         errStream);
    }

    TempPayrollFile file;
    QString out;
    QString err;
};

TEST_F(OfficeCommandsTest, TimesheetFailsWithAMessageAndNoFile)
{
    // The first period runs backwards; the second is valid, but its employee is in neither the
    // masters nor the punches.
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
        // Compares the complete text, so a second message or a missing line end fails too.
        EXPECT_EQ(err.toStdString(), std::string("dtr-admin: ") + c.message + "\n");
        EXPECT_FALSE(QFile::exists(output)) << c.options;
    }
}

// Having no punches is not an error for an employee in the masters: 10203 gets a sheet, while the
// unknown 99999 above is refused.
TEST_F(OfficeCommandsTest, TimesheetOfAnEmployeeWithoutPunchesShowsTheAbsences)
{
    const QString output = file.dir.filePath(QStringLiteral("reyes.csv"));
    ASSERT_EQ(run(QStringLiteral("timesheet --from 2026-12-21 --to 2026-12-23 --employee 10203 --format csv --output ")
                  + output),
              0)
        << err.toStdString();
    QFile written(output);
    // Opened without the Text flag, so the CR LF line ends reach the comparison unchanged.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // One row for each day from 21 to 23 December, both ends included, then a total that counts
    // the 3 absences. "TOTAL" stands in the Date column, and the empty fourth field is the missing
    // department.
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("empnum,Lastname,Firstname,DepartmentCode,Date,FirstIn,LastOut,Minutes,Hours,Flag,Corrected\r\n"
                             "10203,Reyes,Lita,,2026-12-21,,,0,0:00,ABSENT,\r\n"
                             "10203,Reyes,Lita,,2026-12-22,,,0,0:00,ABSENT,\r\n"
                             "10203,Reyes,Lita,,2026-12-23,,,0,0:00,ABSENT,\r\n"
                             "10203,Reyes,Lita,,TOTAL,,,0,0:00,3 absent,\r\n"));
}

} // namespace

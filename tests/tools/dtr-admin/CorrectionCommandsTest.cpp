// dtr-admin's correction, period and audit commands on a real embedded file: what each prints,
// and the clear refusal (exit 1, nothing written) or usage error (exit 2) of bad input.
#include "database/admin/SqlPayrollAdministration.h"
#include "database/embedded/EmbeddedConnection.h"
#include "dtr-admin/CorrectionCommands.h"
#include "office/OfficeExport.h"

#include <QBuffer>

#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Runs one list of commands in order on a single file, so each case depends on what the earlier
// ones stored; moving or adding a case can change the numbers that later ones expect.
TEST(CorrectionCommands, CorrectLockAndAuditFromTheCommandLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payroll.db"));
    // The connection that create() returns is gone at the end of this statement; the test then
    // works on the file opened anew.
    ASSERT_TRUE(EmbeddedConnection::create(path, QStringLiteral("desk-01")).ok());
    auto session = EmbeddedConnection::open(path, QStringLiteral("desk-01"));
    ASSERT_TRUE(session.ok());
    SqlPayrollAdministration admin(*session.value, DatabaseSettings::Kind::Embedded);
    EmployeeRecord ana;
    ana.empNum = QStringLiteral("10201");
    ana.lastName = QStringLiteral("Cruz");
    ana.firstName = QStringLiteral("Ana");
    ASSERT_TRUE(admin.addEmployee(ana).ok());
    // The day's IN, written directly to the table. As its first punch it gets the number 1, which
    // "correction void 1" below refers to.
    ASSERT_TRUE(session.value
                    ->query(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, "
                                           "Terminal) VALUES ('10201', '2026-03-02 08:00:00', '1', 'C', 'T01')"),
                            {})
                    .ok());

    struct Case
    {
        const char *command;
        int exitCode;
        const char *shows; // on standard output (exit 0) or the error output
    };
    // Correction 1 adds the OUT at 17:00, correction 2 voids the 08:00 punch, and correction 3
    // withdraws that void. The refused commands in between use up no number. The withdrawal is
    // tried twice: it fails while March is locked and works after the period is unlocked.
    const Case cases[] = {
        {"correction add 10201 2026-03-02 17:00 out --reason forgot", 0, "correction 1"},
        {"correction add 10201 2026-03-02 17:00 out", 1, "needs a reason"},
        {"correction add 10201 2026-03-02 5pm out --reason x", 1, "YYYY-MM-DD HH:MM"},
        {"correction add 10201 2026-03-02 17:30 sideways --reason x", 1, "\"in\" or \"out\""},
        {"correction add 10201 2026-03-02 17:00 in --reason again", 1, "has a punch at 2026-03-02 17:00"},
        {"correction void abc --reason x", 1, "not a punch number"},
        {"correction void 1 --reason pressed", 0, "correction 2"},
        {"correction approve 1", 1, "needs no approval"},
        {"correction list --employee 10201", 0, "voids 1 (2026-03-02 08:00)"},
        {"correction approval", 0, "off"},
        {"period lock 2026-03-01 2026-03-31 --reason paid", 0, "period 1"},
        {"correction withdraw 2 --reason mistake", 1, "locked period"},
        {"period unlock 1", 1, "needs a reason"},
        {"period unlock 1 --reason sick-note", 0, ""},
        {"period list", 0, "unlocked by"},
        {"correction withdraw 2 --reason mistake", 0, "correction 3"},
        {"audit --employee 10201", 0, "correction withdraw"},
        {"audit --from 2026-13-01", 1, "YYYY-MM-DD"},
        {"correction frobnicate", 2, ""},
        {"period lock 2026-03-01", 2, ""},
    };
    for (const Case &c : cases) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        // The command is split at every space, so a reason has to be a single word, such as
        // "sick-note".
        const int code = CorrectionCommands::run(admin, QString::fromLatin1(c.command).split(QLatin1Char(' ')),
                                                 outStream, errStream);
        outStream.flush();
        errStream.flush();
        EXPECT_EQ(code, c.exitCode) << c.command << "\n" << err.toStdString();
        // A success is judged by standard output, and a refusal by the error output.
        EXPECT_TRUE((code == 0 ? out : err).contains(QLatin1String(c.shows)))
            << c.command << " shows:\n" << out.toStdString() << err.toStdString();
    }
    // The addition, the void and the withdrawal: a withdrawal is a row of its own and does not
    // delete the void, and the refused commands have left nothing behind.
    EXPECT_EQ(session.value->query(QStringLiteral("SELECT count(*) FROM tbcPunchCorrection"), {}).value.value(0, 0).toInt(),
              3);

    // The forgotten OUT, added, closes the day in the time sheet and both its files, marked with its reason;
    // the withdrawn void left the IN in place.
    PunchFilter march2;
    // The same day at both ends makes a period of one day, so the sheet's first day is the one
    // corrected.
    march2.from = march2.to = QDate(2026, 3, 2);
    const auto sheet = OfficeExport::timeSheet(admin, march2);
    ASSERT_TRUE(sheet.ok()) << sheet.status.description().toStdString();
    ASSERT_EQ(sheet.value.size(), 1);
    const TimeSheetDay day = sheet.value.first().days.value(0);
    // From 08:00 to 17:00 is nine hours, 540 minutes. Had the void still counted, the day would
    // have no IN to reckon from.
    EXPECT_EQ(day.minutes, 9 * 60);
    EXPECT_EQ(day.flag, TimeSheetDay::Flag::None);
    // Only the addition is listed; the void and its withdrawal leave no mark on the day.
    EXPECT_EQ(day.corrections, QStringList{"correction 1: forgot"});
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    ASSERT_TRUE(OfficeExport::writeTimeSheetCsv(sheet.value, csv).ok());
    // The end of the day's row: minutes, hours, an empty flag and the correction, closed by CR LF.
    EXPECT_TRUE(csv.data().contains(",540,9:00,,correction 1: forgot\r\n")) << csv.data().toStdString();
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(OfficeExport::writeTimeSheetPdf(sheet.value, {QString(), march2.from, march2.to}, pdf).ok());
    // Looks only at the signature that starts a PDF, not at the pages.
    EXPECT_TRUE(pdf.data().startsWith("%PDF"));
}

} // namespace

// The desk window's corrections and audit pages on a real file: the missing punch refused without
// a reason, then added and listed, and its audit entry shown.
#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-manager/office/AuditPage.h"
#include "dtr-manager/office/CorrectionsPage.h"
#include "dtr-manager/office/PunchesPage.h"
#include "support/TempPayrollFile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

// Follows one correction through both pages: the form is filled in for the clerk, refused,
// completed and saved, and then looked up in the audit list.
TEST(CorrectionsPage, TheMissingPunchNeedsAReasonAndIsAuditedOnceAdded)
{
    TempPayrollFile file;
    file.addEmployee(QStringLiteral("10201"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}, {});
    SqlPayrollAdministration admin(*file.connection, DatabaseSettings::Kind::Embedded);
    CorrectionsPage page(admin);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // Marked as UTC so that 17:00 stays 17:00 whatever the time zone or daylight saving of the
    // machine running the test.
    const QDateTime out(QDate::currentDate(), QTime(17, 0), Qt::UTC);
    // The last argument chooses the direction: false prepares an OUT punch, as the table row below
    // shows.
    page.prepareMissingPunch(QStringLiteral("10201"), out, false);
    // Widgets are found by object name, and findChild gives null for a name that does not exist.
    // The names are therefore part of what this test relies on.
    auto *add = page.findChild<QPushButton *>(QStringLiteral("addPunch"));
    auto *status = page.findChild<QLabel *>(QStringLiteral("correctionsStatus"));
    auto *table = page.findChild<QTableWidget *>(QStringLiteral("correctionsTable"));
    ASSERT_TRUE(add && status && table);
    // The reason is still empty, so this click must leave a message and add no row.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(status->text().contains(QLatin1String("needs a reason"))) << status->text().toStdString();
    EXPECT_EQ(table->rowCount(), 0);

    // Only the reason is typed in. The employee, time and direction prepared above have to survive
    // the refused attempt for the second click to succeed.
    QTest::keyClicks(page.findChild<QLineEdit *>(QStringLiteral("correctionReason")), QStringLiteral("forgot to punch out"));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("Saved."));
    ASSERT_EQ(table->rowCount(), 1);
    // The quoted parts of the format are copied as they stand, giving for instance "adds
    // 2026-03-02 17:00 OUT".
    EXPECT_EQ(table->item(0, 3)->text(), out.toString(QStringLiteral("'adds' yyyy-MM-dd HH:mm 'OUT'")));
    EXPECT_EQ(table->item(0, 7)->text(), QStringLiteral("in effect"));

    // Made only after the correction is saved, since the test reads its table without asking for a
    // refresh.
    AuditPage audit(admin);
    auto *entries = audit.findChild<QTableWidget *>(QStringLiteral("auditTable"));
    ASSERT_TRUE(entries);
    ASSERT_GE(entries->rowCount(), 1);
    // The correction was the last thing done, so it is looked for in the last row, whatever
    // entries come before it.
    EXPECT_EQ(entries->item(entries->rowCount() - 1, 3)->text(), QStringLiteral("correction add"));
}

TEST(PunchesPage, ANoOutDayOffersItsMissingPunch)
{
    TempPayrollFile file;
    file.addEmployee(QStringLiteral("10201"), QStringLiteral("Cruz"), QStringLiteral("Ana"), {}, {});
    // A single punch of type 1 and nothing after it leaves the day with an IN but no OUT.
    file.exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                             "VALUES ('10201', '2026-03-02 08:00:00', '1', 'C', 'T01')"));
    SqlPayrollAdministration admin(*file.connection, DatabaseSettings::Kind::Embedded);
    PunchesPage page(admin);
    const QList<QDateEdit *> dates = page.findChildren<QDateEdit *>();
    ASSERT_EQ(dates.size(), 2);
    // The two date fields are told apart by position only. Both get the same day, so the sheet
    // covers just the day of the punch.
    dates.at(0)->setDate(QDate(2026, 3, 2));
    dates.at(1)->setDate(QDate(2026, 3, 2));
    page.findChild<QComboBox *>()->setCurrentIndex(1); // the time sheet
    page.showView();
    auto *table = page.findChild<QTableWidget *>();
    auto *offer = page.findChild<QPushButton *>(QStringLiteral("addMissingPunch"));
    ASSERT_TRUE(table && offer);
    ASSERT_GE(table->rowCount(), 1);
    ASSERT_EQ(table->item(0, 6)->text(), QStringLiteral("NO OUT"));
    // No row has been chosen yet, so there is nothing to offer even though the sheet already shows
    // a NO OUT day.
    EXPECT_FALSE(offer->isEnabled());
    table->setCurrentCell(1, 0); // the TOTAL row offers nothing
    EXPECT_FALSE(offer->isEnabled());
    table->setCurrentCell(0, 0);
    ASSERT_TRUE(offer->isEnabled());
    // The spy has to be in place before the click, as it records only signals sent after it is
    // made.
    QSignalSpy wanted(&page, &PunchesPage::missingPunchWanted);
    offer->click();
    ASSERT_EQ(wanted.size(), 1);
    EXPECT_EQ(wanted.first().at(0).toString(), QStringLiteral("10201"));
    // The offered time is 16:00, eight hours after the 08:00 punch. Together with the false below
    // for OUT, the signal carries the same three values that prepareMissingPunch takes on the
    // corrections page.
    EXPECT_EQ(wanted.first().at(1).toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(16, 0), Qt::UTC));
    EXPECT_FALSE(wanted.first().at(2).toBool());
}

// Consent to registering fingers on a real embedded PAYROLL file: registration refused without it
// (unless the site turns the requirement off), withdrawal removing every finger at once, audited.
#include "database/admin/SqlPayrollAdministration.h"
#include "support/TempPayrollFile.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture object and so its own payroll file: consents and fingers left by
// one test can't reach the next. Both employees exist before the first registration, but neither
// has consented; a test has to record that itself.
class ConsentTest : public ::testing::Test
{
protected:
    ConsentTest()
    {
        payroll.addEmployee(QStringLiteral("100"), QStringLiteral("Reyes"), QStringLiteral("Ana"), {}, {});
        payroll.addEmployee(QStringLiteral("200"), QStringLiteral("Cruz"), QStringLiteral("Ben"), {}, {});
        admin = std::make_unique<SqlPayrollAdministration>(*payroll.connection, DatabaseSettings::Kind::Embedded);
        // Turned on explicitly, so that the refusals below don't depend on what a new file has as
        // its default.
        EXPECT_TRUE(admin->setFingerConsentRequired(true).ok());
    }

    // Adds up the impressions over all registered fingers: three fingers with two records each
    // give 6, and an employee with none gives 0.
    int impressions(const QString &empNum)
    {
        int count = 0;
        for (const auto &finger : admin->registeredFingers(empNum).value)
            count += finger.impressions;
        return count;
    }

    QStringList actions(const QString &empNum)
    {
        AuditFilter filter;
        filter.empNum = empNum;
        QStringList list;
        for (const AuditEntry &entry : admin->auditEntries(filter).value)
            list << entry.action;
        return list;
    }

    // Declared before admin, which works on this file's connection: members are destroyed in
    // reverse order, so admin goes first.
    TempPayrollFile payroll;
    std::unique_ptr<SqlPayrollAdministration> admin;
    // The length 11 must be given because the literals contain NUL bytes; without it QByteArray
    // would stop at the first one and keep just "FMR". Two records mean that one registered finger
    // counts as two impressions.
    const QList<QByteArray> records{QByteArray("FMR\0 20\0one", 11), QByteArray("FMR\0 20\0two", 11)};
};

TEST_F(ConsentTest, RegistrationIsRefusedWithoutConsentUnlessTheSiteTurnsItOff)
{
    // Employee 100 exists and the records are the ones accepted further down, so the missing
    // consent is all that can cause this refusal.
    const DbStatus refused = admin->replaceFinger(QStringLiteral("100"), 2, records);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.description().contains(QStringLiteral("no consent"))) << refused.description().toStdString();
    EXPECT_EQ(impressions(QStringLiteral("100")), 0);

    EXPECT_FALSE(admin->recordConsent(QStringLiteral("999"), QStringLiteral("1")).ok()) << "unknown employee";
    // A version made only of blanks counts as none: consent has to say which notice it was given
    // to.
    EXPECT_FALSE(admin->recordConsent(QStringLiteral("100"), QStringLiteral(" ")).ok()) << "no notice version";
    ASSERT_TRUE(admin->recordConsent(QStringLiteral("100"), QStringLiteral("2026-1")).ok());
    EXPECT_TRUE(admin->replaceFinger(QStringLiteral("100"), 2, records).ok());
    EXPECT_EQ(impressions(QStringLiteral("100")), 2);

    ASSERT_TRUE(admin->setFingerConsentRequired(false).ok());
    // Employee 200 never consented, so this succeeds through the setting alone.
    EXPECT_TRUE(admin->replaceFinger(QStringLiteral("200"), 1, records).ok()) << "the requirement turned off";
}

TEST_F(ConsentTest, WithdrawalRemovesEveryFingerAtOnceAndIsAudited)
{
    ASSERT_TRUE(admin->recordConsent(QStringLiteral("100"), QStringLiteral("1")).ok());
    ASSERT_TRUE(admin->recordConsent(QStringLiteral("200"), QStringLiteral("1")).ok());
    for (int finger : {1, 2, 7})
        ASSERT_TRUE(admin->replaceFinger(QStringLiteral("100"), finger, records).ok());
    ASSERT_TRUE(admin->replaceFinger(QStringLiteral("200"), 1, records).ok());

    const DbResult<int> withdrawn = admin->withdrawConsent(QStringLiteral("100"));
    ASSERT_TRUE(withdrawn.ok()) << withdrawn.status.description().toStdString();
    // The value counts impressions, not fingers: fingers 1, 2 and 7 with two records each make 6.
    EXPECT_EQ(withdrawn.value, 6);
    EXPECT_EQ(impressions(QStringLiteral("100")), 0);
    EXPECT_EQ(impressions(QStringLiteral("200")), 2) << "another employee's fingers went too";
    EXPECT_TRUE(actions(QStringLiteral("100")).contains(QStringLiteral("consent withdraw")));
    EXPECT_TRUE(actions(QStringLiteral("100")).contains(QStringLiteral("consent record")));

    // Withdrawn: no registration until consent is given again, and nothing left to withdraw.
    EXPECT_FALSE(admin->replaceFinger(QStringLiteral("100"), 2, records).ok());
    // A second withdrawal is an error, not a success with 0 removed.
    EXPECT_FALSE(admin->withdrawConsent(QStringLiteral("100")).ok());
}

} // namespace

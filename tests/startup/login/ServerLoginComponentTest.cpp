// Connection mode "1" with the real sign-in component and its dialog, scripted
// as a user would fill it in, against a real embedded file standing in for the
// server (the opener plays the server's password check).
#include "database/ConnectionOpener.h"
#include "database/embedded/EmbeddedConnection.h"
#include "startup/login/ServerLoginComponent.h"
#include "startup/login/SignInDialog.h"
#include "startup/modConnection.h"
#include "controls/support/RecordingMessageBoxes.h"
#include "support/TempPayrollFile.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace {

using Box = RecordingMessageBoxes::Box;

// Accepts the logins it knows with their passwords, as a database server would.
class PasswordCheckingOpener : public ConnectionOpener
{
public:
    // Holds only the path, so the file itself is opened anew at each accepted login.
    explicit PasswordCheckingOpener(QString path) : m_path(std::move(path)) {}

    // Ignores the server name, and the database name is only noted: whatever is asked for, an
    // accepted login gets a new session on the one temporary file.
    DbResult<std::unique_ptr<DbSession>> open(const QString &, const QString &user, const QString &database,
                                              const QString &password) override
    {
        // Noted before the password check, so refused attempts are listed as well.
        opened << database;
        const auto known = passwords.find(user);
        // An unknown login and a wrong password get the same text, which names the user but not
        // the password.
        if (known == passwords.end() || known->second != password)
            return DbResult<std::unique_ptr<DbSession>>::failure(
                QStringLiteral("password authentication failed for user \"%1\"").arg(user));
        // Repacked as the DbSession pointer the interface returns; the status goes along, so a
        // file that cannot be opened is still reported to the caller.
        auto session = EmbeddedConnection::open(m_path, TempPayrollFile::kHost);
        return {std::move(session.value), session.status};
    }

    // Login to password. A login listed here may still be absent from tbcKioskUser, which is a
    // separate check made after this one.
    std::map<QString, QString> passwords;
    QStringList opened;

private:
    QString m_path;
};

// One thing the user does in the dialog.
struct Step
{
    QString user;
    QString password;
    // When true, user and password are ignored and the script ends with this step.
    bool cancel = false;
};

// Runs modConnection in mode "1" over a temporary file. SetUp fills the tables and the opener's
// passwords, script() plays the user, and runMain() ties them together; the tests then read what
// was left in boxes, messages, login and formsShown.
class SignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        payroll.exec(QStringLiteral("CREATE TABLE tbcKioskUser (UserName TEXT PRIMARY KEY, DeptCode TEXT NOT NULL)"));
        payroll.exec(QStringLiteral("INSERT INTO tbcKioskUser VALUES ('mis', '00'), ('hr.clerk', 'HR'), "
                                    "('acc.clerk', 'ACC')"));
        // The row must carry the same host name that the opener passes to EmbeddedConnection, or
        // the terminal would not be found after a good sign-in.
        payroll.exec(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T09')"),
                     {TempPayrollFile::kHost});
        // The password of mis holds ';' and '}', characters with a meaning in connection strings,
        // so it has to arrive unchanged to match. The login stranger passes this check but has no
        // row in tbcKioskUser.
        opener.passwords = {{QStringLiteral("mis"), QStringLiteral("s3cret;}")},
                            {QStringLiteral("hr.clerk"), QStringLiteral("hr")},
                            {QStringLiteral("acc.clerk"), QStringLiteral("acc")},
                            {QStringLiteral("stranger"), QStringLiteral("x")}};
    }

    // Plays the steps in the real dialog, recording what it says after each.
    ServerLoginComponent::DialogRunner script(QList<Step> steps)
    {
        // The steps are copied into the runner, but messages is reached through this, so the
        // runner must not outlive the fixture.
        return [this, steps](SignInDialog &dialog) {
            for (const Step &step : steps) {
                if (step.cancel) {
                    dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                    return;
                }
                // The widgets are found by object name; renaming one in the dialog makes findChild
                // return null and breaks the script here.
                dialog.findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(step.user);
                dialog.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(step.password);
                dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
                // click() runs the connected slots before it returns, so the result can be read at
                // once. An accepted attempt leaves no entry in messages, which therefore counts
                // refused attempts only.
                if (dialog.result() == QDialog::Accepted)
                    return;
                messages << dialog.findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
                // An attempt without a user name is exempt from this check.
                if (!step.user.isEmpty()) { // a refused password is not left in the box
                    EXPECT_TRUE(dialog.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->text().isEmpty());
                }
            }
        };
    }

    // Builds a new modConnection for each call and returns what Main returned. The boxes, messages
    // and formsShown are not reset here, so a test that calls this more than once clears what it
    // wants to count afresh.
    bool runMain(const QList<Step> &steps)
    {
        StartupSettings settings;
        settings.ConnectionMode = QStringLiteral("1");
        connection = std::make_unique<modConnection>(settings, opener, boxes, [this, steps] {
            auto component = std::make_unique<ServerLoginComponent>(opener, QStringLiteral("db.example"), script(steps));
            // Kept before ownership passes to the caller of the factory. The pointer is borrowed:
            // it is good only as long as the component lives, and the next run replaces it.
            login = component.get();
            return component;
        });
        return connection->Main([this] { ++formsShown; });
    }

    // Declaration order matters: opener reads payroll.path when it is constructed, and connection,
    // declared after opener and boxes, is destroyed before the two objects it uses.
    TempPayrollFile payroll;
    PasswordCheckingOpener opener{payroll.path};
    RecordingMessageBoxes boxes;
    std::unique_ptr<modConnection> connection;
    ServerLoginComponent *login = nullptr;
    QStringList messages;
    int formsShown = 0;
};

TEST_F(SignInTest, DepartmentDecidesWhoMayStartTheKiosk)
{
    struct Case
    {
        const char *who;
        Step step;
        bool shown;
        QString box;
    };
    const Case cases[] = {
        {"department 00", {"mis", "s3cret;}"}, true, {}},
        {"department HR", {"hr.clerk", "hr"}, true, {}},
        {"another department", {"acc.clerk", "acc"}, false, QStringLiteral("Unauthorized User!")},
        {"a login not in the table", {"stranger", "x"}, false, QStringLiteral("Unauthorized User!")},
    };
    for (const Case &c : cases) {
        // Both pile up over the runs and would otherwise carry the previous case's outcome into
        // this one.
        boxes.shown.clear();
        formsShown = 0;
        EXPECT_EQ(runMain({c.step}), c.shown) << c.who;
        EXPECT_EQ(formsShown, c.shown ? 1 : 0) << c.who;
        if (c.shown) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << c.who;
            EXPECT_EQ(connection->TerminalSaveAs(), QStringLiteral("T09")) << c.who;
            // Every access now goes through the component's connection.
            EXPECT_EQ(connection->connectionRule().connection(), login->sqlConnection()) << c.who;
        } else {
            EXPECT_EQ(boxes.shown, (QList<Box>{{c.box, MessageIcon::None, QStringLiteral("Message")}})) << c.who;
        }
    }
    // The opener serves its file under any name, so the recorded name is the only evidence of
    // which database was asked for.
    EXPECT_TRUE(opener.opened.contains(QStringLiteral("PAYROLL")));
}

TEST_F(SignInTest, CancelledSignInEndsTheProgram)
{
    // The third value of a step is its cancel flag; the second script leaves two refused attempts
    // behind it before cancelling.
    const QList<QList<Step>> scripts = {
        {{{}, {}, true}},                                        // cancelled at once
        {{"mis", "wrong"}, {"mis", "also wrong"}, {{}, {}, true}}, // cancelled after failed attempts
    };
    for (const auto &steps : scripts) {
        boxes.shown.clear();
        EXPECT_FALSE(runMain(steps));
        EXPECT_EQ(formsShown, 0);
        // The component is still there after Main has returned false, so its final state can be
        // examined.
        EXPECT_FALSE(login->connected());
        EXPECT_EQ(login->sqlConnection(), nullptr);
        EXPECT_EQ(boxes.shown,
                  (QList<Box>{{QStringLiteral("Program has been cancelled!"), MessageIcon::None, QStringLiteral("Message")}}));
    }
}

// Three attempts leave two messages: the empty name is the first, "s3cret" lacks the final ";}"
// and is the second, and the full password is accepted without one.
TEST_F(SignInTest, AFailedAttemptSaysWhyAndLetsTheUserTryAgain)
{
    EXPECT_TRUE(runMain({{"", "anything"}, {"mis", "s3cret"}, {"mis", "s3cret;}"}}));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0), QStringLiteral("Type your user name."));
    EXPECT_TRUE(messages.at(1).startsWith(QStringLiteral("Sign-in failed: "))) << messages.at(1).toStdString();
    // The wrong password is also the beginning of the right one, so this rules out both in the
    // text.
    EXPECT_FALSE(messages.at(1).contains(QStringLiteral("s3cret")));
    EXPECT_EQ(login->passwordDeptCode(), QStringLiteral("00"));
    EXPECT_EQ(formsShown, 1);
}

// The password is right, but without the table no department can be read. The dialog stays open
// with a message, which is why the script needs a cancel step to finish.
TEST_F(SignInTest, DepartmentTableMissingIsNoSignIn)
{
    payroll.exec(QStringLiteral("DROP TABLE tbcKioskUser"));
    EXPECT_FALSE(runMain({{"mis", "s3cret;}"}, {{}, {}, true}}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("The department of mis cannot be read"))) << messages.at(0).toStdString();
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(SignInTest, TheDialogRunsModallyWhenNotScripted)
{
    ServerLoginComponent component(opener, QStringLiteral("db.example"));
    component.setPasswordDeptCode(QStringLiteral("HR"));
    // Queued before showMain() because that call blocks in the dialog's own event loop; the timer
    // fires inside the loop, when the dialog is already the active modal widget.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<SignInDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(QStringLiteral("hr.clerk"));
        dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("hr"));
        dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    component.showMain();
    EXPECT_TRUE(component.connected());
    EXPECT_EQ(component.passwordDeptCode(), QStringLiteral("HR"));
}

} // namespace

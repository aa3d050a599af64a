// Start-up against a real embedded file: connection, terminal check, boxes, main form.
#include "database/DatabaseOpener.h"
#include "database/LoginComponent.h"
#include "startup/modConnection.h"
#include "controls/support/RecordingMessageBoxes.h"
#include "support/TempPayrollFile.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

using Box = RecordingMessageBoxes::Box;
// Expected both when tbcTerminal is empty and when it only lists other computers.
const QString kNotAllowed =
    QStringLiteral("This computer is not allowed to run this program. Please contact MIS for assistance.");

// The start-up category's messages: a kiosk service waiting on its box must have its cause in the journal.
class StartupLog
{
public:
    // Qt takes a plain function as message handler, so the lines are kept in a static list. Each
    // new object empties it, and only one should exist at a time.
    StartupLog() { s_lines.clear(); m_previous = qInstallMessageHandler(&StartupLog::take); }
    // Puts the former handler back, so messages after this scope go where they went before.
    ~StartupLog() { qInstallMessageHandler(m_previous); }
    static qsizetype size() { return s_lines.size(); }
    static const QStringList &lines() { return s_lines; }

private:
    static void take(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        // Messages of other categories are dropped while the handler is installed; they are not
        // passed on to the former one.
        if (QLatin1String(context.category) == QLatin1String("dtr.startup"))
            s_lines << text;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Runs modConnection with a real DatabaseOpener on a temporary file. Each runMain() makes a new
// opener and connection, while boxes and formsShown keep adding up until a test clears them.
class StartupTest : public ::testing::Test
{
protected:
    // Runs Main on the temporary file; returns whether the main form was shown.
    bool runMain(const QString &connectionMode = QStringLiteral("0"), const QString &file = {})
    {
        StartupSettings settings;
        settings.ConnectionMode = connectionMode;
        // An empty name stands for the fixture's own file.
        settings.database.file = file.isEmpty() ? payroll.path : file;
        opener = std::make_unique<DatabaseOpener>(settings.database, TempPayrollFile::kHost);
        connection = std::make_unique<modConnection>(settings, *opener, boxes, loginFactory);
        return connection->Main([this] { ++formsShown; });
    }

    TempPayrollFile payroll;
    RecordingMessageBoxes boxes;
    // Declared before connection, which uses it, so that at the end of a test the connection is
    // destroyed first.
    std::unique_ptr<DatabaseOpener> opener;
    std::unique_ptr<modConnection> connection;
    // Empty unless a test assigns it before runMain(); only the test of mode "1" does so.
    modConnection::LoginComponentFactory loginFactory;
    int formsShown = 0;
};

// Two rows match this computer and the first one, T07, is taken. Modes "0", "2" and an empty mode
// behave alike, and none of them needs a login factory.
TEST_F(StartupTest, RegisteredComputerOpensTheMainForm)
{
    payroll.exec(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T07'), (?, 'T08')"),
                 {TempPayrollFile::kHost, TempPayrollFile::kHost});
    for (const QString &mode : {QStringLiteral("0"), QStringLiteral("2"), QString()}) {
        boxes.shown.clear();
        formsShown = 0;
        EXPECT_TRUE(runMain(mode)) << mode.toStdString();
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(formsShown, 1);
        EXPECT_EQ(connection->TerminalSaveAs(), QStringLiteral("T07"));
        EXPECT_EQ(connection->SiteCode(), QStringLiteral("ORV"));
    }
}

// An empty SaveAs is a value and passes, unlike NULL, which is one of the failures in the next
// test. A null QString compares equal to an empty one, so either form satisfies the check.
TEST_F(StartupTest, EmptySaveAsIsAllowed)
{
    payroll.exec(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, '')"), {TempPayrollFile::kHost});
    EXPECT_TRUE(runMain());
    EXPECT_EQ(connection->TerminalSaveAs(), QString());
}

TEST_F(StartupTest, EachFailureShowsExactlyOneBoxAndNoForm)
{
    struct Case
    {
        const char *name;
        // May be empty, for cases that need no change to the file; it is tested before the call.
        std::function<void(TempPayrollFile &)> prepare;
        // Empty means the case's fresh file. Only the missing-file case names another path.
        QString file;
        Box expected;
    };
    // Its own empty directory, so missing.db is certain not to exist there.
    const QTemporaryDir other;
    const Case cases[] = {
        {"missing database file", {}, other.filePath("missing.db"),
         {"Connection cannot established.", MessageIcon::Critical, "Message"}},
        {"not registered", {}, {}, {kNotAllowed, MessageIcon::Critical, "Message"}},
        {"registered under another name",
         [](TempPayrollFile &f) { f.exec("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('kiosk-02', 'T')"); },
         {}, {kNotAllowed, MessageIcon::Critical, "Message"}},
        {"NULL SaveAs",
         [](TempPayrollFile &f) { f.exec("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('kiosk-01', NULL)"); },
         {}, {"Invalid use of Null", MessageIcon::Critical, "Message"}},
        {"terminal table missing", [](TempPayrollFile &f) { f.exec("DROP TABLE tbcTerminal"); }, {},
         {"no such table: tbcTerminal", MessageIcon::Critical, "Message"}},
    };
    for (const Case &c : cases) {
        // A new file for each case, so a dropped table or an added row does not reach the next
        // one.
        TempPayrollFile fresh;
        if (c.prepare)
            c.prepare(fresh);
        payroll.connection.reset();
        boxes.shown.clear();
        formsShown = 0;
        StartupLog log;
        // Stays -1 if no box is shown, so the check for at least 1 fails both for a missing box
        // and for a box that came before its log line.
        qsizetype loggedBeforeBox = -1;
        // Takes the count at the moment of the box; counting after Main would not show which came
        // first.
        boxes.onShow = [&] { loggedBeforeBox = StartupLog::size(); };
        EXPECT_FALSE(runMain(QStringLiteral("0"), c.file.isEmpty() ? fresh.path : c.file)) << c.name;
        // The callback refers to a variable of this loop pass and must not remain after it.
        boxes.onShow = {};
        EXPECT_GE(loggedBeforeBox, 1) << c.name << ": the cause was not logged before the box";
        // Stops here on an empty list, since first() below needs an element.
        ASSERT_EQ(boxes.shown.size(), 1) << c.name;
        EXPECT_EQ(boxes.shown.first(), c.expected) << c.name << ": " << boxes.shown.first().text.toStdString();
        EXPECT_EQ(formsShown, 0) << c.name;
    }
}

// The sign-in component of mode "1", scripted.
class ScriptedLogin : public LoginComponent
{
public:
    // The session is borrowed and has to outlive this object. It is handed out by sqlConnection()
    // even when signsIn is false.
    ScriptedLogin(bool signsIn, QString department, DbSession *session)
        : m_signsIn(signsIn), m_department(std::move(department)), m_session(session) {}
    void setPasswordDeptCode(const QString &code) override { m_code = code; }
    QString passwordDeptCode() const override { return m_code; }
    // Notes the code that was set beforehand, then replaces it with the user's department only on
    // a successful sign-in. After a cancelled one the preset code therefore remains.
    void showMain() override
    {
        shownWith = m_code;
        if (m_signsIn)
            m_code = m_department;
    }
    bool connected() const override { return m_signsIn; }
    DbSession *sqlConnection() override { return m_session; }
    void setDefaultDatabase(const QString &name) override { defaultDatabase = name; }

    QString shownWith;
    QString defaultDatabase;

private:
    bool m_signsIn;
    QString m_department;
    QString m_code;
    DbSession *m_session;
};

// The preset code is "HR", itself an admitted department. The last case leaves it in place without
// signing in and must still be turned away, so the code alone cannot be enough: connected() has to
// count as well.
TEST_F(StartupTest, LoginComponentLetsInDepartments00AndHROnly)
{
    payroll.exec(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T09')"), {TempPayrollFile::kHost});
    struct Case
    {
        bool signsIn;
        const char *department;
        bool shown;
        const char *box;
    };
    const Case cases[] = {
        {true, "00", true, nullptr},
        {true, "HR", true, nullptr},
        {true, "ACC", false, "Unauthorized User!"},
        {false, "HR", false, "Program has been cancelled!"},
    };
    for (const Case &c : cases) {
        ScriptedLogin *created = nullptr;
        // Captures this pass's case and pointer by reference, so the factory is set anew for every
        // case.
        loginFactory = [&] {
            auto login = std::make_unique<ScriptedLogin>(c.signsIn, QString::fromLatin1(c.department),
                                                         payroll.connection.get());
            // Taken before ownership moves on, to look at the component after Main has finished.
            created = login.get();
            return login;
        };
        boxes.shown.clear();
        formsShown = 0;
        EXPECT_EQ(runMain(QStringLiteral("1")), c.shown) << c.department;
        // Shows that the factory was really called; the checks below go through this pointer.
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->shownWith, QStringLiteral("HR"));
        if (c.box) {
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_EQ(boxes.shown.first(), (Box{c.box, MessageIcon::None, "Message"}));
        } else {
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_EQ(created->defaultDatabase, QStringLiteral("PAYROLL"));
            EXPECT_EQ(connection->TerminalSaveAs(), QStringLiteral("T09"));
        }
        // The own connection is never opened in mode "1".
        EXPECT_FALSE(connection->IsConnected());
    }
}

} // namespace

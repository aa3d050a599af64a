/*
 * Checks how start-up settings are put together from built-in defaults, a settings file, a
 * password file and command-line options, the last of these winning. The tests write small files
 * into a temporary folder, pass arguments as a program would get them, and look at the returned
 * settings or at the error text. Files and folders that others can write to, and a password file
 * the group can read, must be refused with a message that names the path but not the password.
 * Environment variables and the test mode of QStandardPaths are shared by the whole process, so
 * tests that change them depend on their being put back or set again.
 */
#include "startup/SettingsLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/prctl.h>

namespace {

// Sets an environment variable for a scope and puts back what was there.
class EnvironmentOverride
{
public:
    // The old value is saved in the initializer list, before the body overwrites it. Only the
    // pointer to the name is kept, so pass a string literal or something else that outlives the
    // object.
    EnvironmentOverride(const char *name, const QString &value) : m_name(name), m_saved(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~EnvironmentOverride()
    {
        // A null array means the variable was not set, which differs from set but empty: the first
        // must be unset again, the second put back as empty.
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

private:
    const char *m_name;
    QByteArray m_saved;
};

class SettingsLoaderTest : public ::testing::Test
{
protected:
    // Set again before each test, because the search order test turns it off and the mode holds
    // for the whole process.
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    // Files are private to their owner unless a test asks otherwise, so that only the cases about
    // permissions run into those checks. The name may contain a folder, which must already exist.
    QString writeFile(const QString &name, const QByteArray &text, QFile::Permissions permissions =
                                                                        QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // Set explicitly after writing: the permissions a new file gets depend on the umask of
        // whoever runs the tests.
        QFile::setPermissions(path, permissions);
        return path;
    }

    // Without --config, no file of this machine's (the search path lies in the temporary folder).
    SettingsLoadResult load(QStringList args)
    {
        // The first argument takes the place of the program name, as in argv. The only file on the
        // search path is never created, so without --config just the defaults and the options
        // count.
        return loadStartupSettings(QStringList{"dtr-kiosk"} + args, {dir.filePath(QStringLiteral("absent.ini"))});
    }

    QTemporaryDir dir;
};

TEST_F(SettingsLoaderTest, DefaultsWithoutFileOrOptions)
{
    const auto r = load({});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.settings.ConnectionMode, QStringLiteral("0"));
    EXPECT_EQ(r.settings.SiteCode, QStringLiteral("ORV"));
    EXPECT_EQ(r.settings.database.kind, DatabaseSettings::Kind::Embedded);
    EXPECT_TRUE(r.settings.database.password.isEmpty());
    // Without any setting the strictest of the modes tested here applies; a site has to ask for
    // less.
    EXPECT_EQ(r.settings.database.tls, DatabaseSettings::Tls::Verify);
}

TEST_F(SettingsLoaderTest, EncryptionSettingsAndTheReaderSocketWithoutARuntimeFolder)
{
    const QString ini = writeFile(QStringLiteral("kiosk.ini"), "DatabaseTls=require\nDatabaseCaFile=/etc/dtr/ca.pem\n");
    const auto fromFile = load({"--config", ini});
    ASSERT_TRUE(fromFile.ok()) << fromFile.error.toStdString();
    EXPECT_EQ(fromFile.settings.database.tls, DatabaseSettings::Tls::Require);
    EXPECT_EQ(fromFile.settings.database.caFile, QStringLiteral("/etc/dtr/ca.pem"));
    // The value is accepted in capitals too. There is no settings file here, so the option works
    // by itself.
    EXPECT_EQ(load({"--database-tls", "OFF"}).settings.database.tls, DatabaseSettings::Tls::Off);

    // No shared folder in its place: the reader refuses to start on an empty path.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto withoutRuntime = load({});
    // Put back before the assertions: a failing ASSERT_TRUE leaves the test at once and would
    // otherwise leave the variable unset for the tests after it.
    if (!runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", runtime);
    ASSERT_TRUE(withoutRuntime.ok());
    EXPECT_TRUE(withoutRuntime.settings.readerSocket.isEmpty()) << withoutRuntime.settings.readerSocket.toStdString();
}

TEST_F(SettingsLoaderTest, FileValuesAndCommandLineOverrides)
{
    // The password holds a semicolon, a brace and a quote, which have a meaning in connection
    // strings and settings files, and must come through unchanged. Only the line end is dropped.
    const QString secret = writeFile(QStringLiteral("pw"), "p;a}ss\"word\n");
    const QString ini = writeFile(QStringLiteral("kiosk.ini"),
                                  "ConnectionMode=1\nSiteCode=TELB\nDatabaseKind=sqlserver\nDatabaseServer=db1\n"
                                  "DatabaseUser=kiosk\nDatabasePasswordFile=" + secret.toUtf8() + "\nDatabasePort=1444\n");
    const auto fromFile = load({"--config", ini});
    ASSERT_TRUE(fromFile.ok()) << fromFile.error.toStdString();
    EXPECT_EQ(fromFile.settings.ConnectionMode, QStringLiteral("1"));
    EXPECT_EQ(fromFile.settings.SiteCode, QStringLiteral("TELB"));
    EXPECT_EQ(fromFile.settings.database.kind, DatabaseSettings::Kind::SqlServer);
    EXPECT_EQ(fromFile.settings.database.server, QStringLiteral("db1"));
    EXPECT_EQ(fromFile.settings.database.port, 1444);
    EXPECT_EQ(fromFile.settings.database.password, QStringLiteral("p;a}ss\"word"));
    // The flag belongs to the process, not to the settings object: loading a password clears it.
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0) << "a process holding the password must not leave it in a core file";

    // The same file again, now with options over it. What the options don't mention still comes
    // from the file.
    const auto overridden = load({"--config", ini, "--site-code", "PASKEN", "--connection-mode", "", "--database", "/x.db"});
    ASSERT_TRUE(overridden.ok());
    EXPECT_EQ(overridden.settings.SiteCode, QStringLiteral("PASKEN"));
    // An empty option value is a value: it replaces the file's "1" instead of counting as not
    // given.
    EXPECT_EQ(overridden.settings.ConnectionMode, QString());
    // Naming a database file is enough to switch from the sqlserver of the settings file to the
    // embedded kind; no option for the kind is passed.
    EXPECT_EQ(overridden.settings.database.kind, DatabaseSettings::Kind::Embedded);
    EXPECT_EQ(overridden.settings.database.file, QStringLiteral("/x.db"));
}

TEST_F(SettingsLoaderTest, BadInputNamesWhatIsWrong)
{
    // The content "secret" is what the last check in the loop searches for, so keep the two the
    // same.
    const QString groupReadable = writeFile(QStringLiteral("open-pw"), "secret\n",
                                            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QString badKind = writeFile(QStringLiteral("kind.ini"), "DatabaseKind=oracle\n");
    const QString openPw = writeFile(QStringLiteral("pw.ini"), "DatabasePasswordFile=" + groupReadable.toUtf8() + "\n");
    const QString groupWritable = writeFile(QStringLiteral("gw.ini"), "DatabaseServer=db1\n",
                                            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const QString worldWritable = writeFile(QStringLiteral("ww.ini"), "DatabaseServer=db1\n",
                                            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    // A private file in a folder others may write to: they could put a file of their own in its place.
    QDir(dir.path()).mkdir(QStringLiteral("shared"));
    // The owner keeps write and execute, so that the next line can still create a file in the
    // folder.
    QFile::setPermissions(dir.filePath(QStringLiteral("shared")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                     | QFile::WriteGroup | QFile::ExeGroup);
    // The file itself is private, so only its folder can be the reason for the refusal.
    const QString inSharedFolder = writeFile(QStringLiteral("shared/kiosk.ini"), "DatabaseServer=db1\n");
    const QString badTls = writeFile(QStringLiteral("tls.ini"), "DatabaseTls=maybe\n");
    struct Case
    {
        const char *name;
        QStringList args;
        // The text the error has to contain: the path or value at fault, so that the operator
        // knows what to correct.
        QString mentions;
    };
    // Each case has a single fault. For the password in pw.ini the error must name the password
    // file and not the settings file that points to it; for the folder case it must name the
    // folder. The clock step is given as an option but reported under its settings name.
    const Case cases[] = {
        {"missing settings file", {"--config", dir.filePath("none.ini")}, dir.filePath("none.ini")},
        {"settings file is a folder", {"--config", dir.path()}, dir.path()},
        {"unknown database kind", {"--config", badKind}, "oracle"},
        {"group-readable password file", {"--config", openPw}, groupReadable},
        {"missing password file", {"--database-password-file", dir.filePath("nopw")}, dir.filePath("nopw")},
        {"port not a number", {"--database-port", "14x"}, "14x"},
        {"group-writable settings file", {"--config", groupWritable}, groupWritable},
        {"world-writable settings file", {"--config", worldWritable}, worldWritable},
        {"settings file in a group-writable folder", {"--config", inSharedFolder}, dir.filePath("shared")},
        {"unknown encryption mode", {"--config", badTls}, "maybe"},
        {"clock step not above 0", {"--clock-max-step", "0"}, "ClockMaxStep"},
        {"unknown option", {"--no-such-option"}, "no-such-option"},
    };
    for (const Case &c : cases) {
        const auto r = load(c.args);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.error.contains(c.mentions)) << c.name << ": " << r.error.toStdString();
        // Checked for each case, though only the group-readable password file holds this text: an
        // error may end up in a log, so the password must not be in it.
        EXPECT_FALSE(r.error.contains(QStringLiteral("secret"))) << c.name;
    }
}

// Which file is read without --config: the first that exists of the user's, the system's
// folders and the package's; --config names its own. Every program loads through here.
TEST_F(SettingsLoaderTest, SearchOrderTheFirstFileFoundWins)
{
    // In test mode QStandardPaths uses folders of its own; it has to be off for the two variables
    // below to decide.
    QStandardPaths::setTestModeEnabled(false);
    // Both overrides last until the end of the test, so the search path and each load see the same
    // folders.
    const EnvironmentOverride home("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("home")));
    const EnvironmentOverride system("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("xdg1")) + QLatin1Char(':')
                                                            + dir.filePath(QStringLiteral("xdg2")));
    const QString package = dir.filePath(QStringLiteral("etc-dtr/kiosk.ini"));
    const QStringList searchPath = settingsSearchPath(package);
    const QStringList expected{dir.filePath(QStringLiteral("home/dtr/kiosk.ini")),
                               dir.filePath(QStringLiteral("xdg1/dtr/kiosk.ini")),
                               dir.filePath(QStringLiteral("xdg2/dtr/kiosk.ini")), package};
    // The user's folder comes first, then the system's in the order of the variable, and the
    // package's file last. The whole list is compared, so an extra place would fail too.
    EXPECT_EQ(searchPath, expected);

    // Each file names itself as the site code; "" names none (the default site).
    struct Case
    {
        const char *name;
        QStringList present; // of home, xdg1, xdg2, package, config
        // The site code expected in the result: the place's own name in capitals, or "ORV", the
        // default, when no file is there.
        const char *wins;
    };
    const Case cases[] = {
        {"--config over every other", {"home", "xdg1", "xdg2", "package", "config"}, "CONFIG"},
        {"the user's over the system's and the package's", {"home", "xdg1", "package"}, "HOME"},
        {"the system's first folder over its second", {"xdg1", "xdg2", "package"}, "XDG1"},
        {"the system's second folder over the package's", {"xdg2", "package"}, "XDG2"},
        {"the package's alone", {"package"}, "PACKAGE"},
        {"none: the defaults", {}, "ORV"},
    };
    const QString config = dir.filePath(QStringLiteral("config/kiosk.ini"));
    for (const Case &c : cases) {
        const QStringList places{"home", "xdg1", "xdg2", "package", "config"};
        // Runs parallel to places: index 0 is home, 1 and 2 the system's folders, 3 the package's
        // and 4 the --config file. A new place must go into both lists at the same position.
        const QStringList files = expected + QStringList{config};
        for (qsizetype i = 0; i < places.size(); ++i) {
            // The first case creates all five files; without this they would still be there for
            // the later cases and win over the file expected.
            QFile::remove(files.at(i));
            if (c.present.contains(places.at(i))) {
                QDir().mkpath(QFileInfo(files.at(i)).path());
                // writeFile puts the temporary folder in front of the name itself, so the full
                // path is made relative to it first.
                writeFile(QDir(dir.path()).relativeFilePath(files.at(i)),
                          "SiteCode=" + places.at(i).toUpper().toUtf8() + "\n");
            }
        }
        // The config file is not on the search path; it is read only because the option names it.
        const QStringList args = c.present.contains("config") ? QStringList{"dtr-admin", "--config", config}
                                                               : QStringList{"dtr-admin"};
        const auto r = loadStartupSettings(args, searchPath);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.settings.SiteCode.toStdString(), c.wins) << c.name;
    }

    // A name in the way that is no file is not passed over: the error names it.
    QDir().mkpath(expected.first());
    // The last case removed the files, so a folder could be made under the name of the user's
    // file. Going on to the defaults here would hide that the user's settings can't be read.
    const auto blocked = loadStartupSettings({"dtr-manager"}, searchPath);
    EXPECT_FALSE(blocked.ok());
    EXPECT_TRUE(blocked.error.contains(expected.first())) << blocked.error.toStdString();
}

} // namespace

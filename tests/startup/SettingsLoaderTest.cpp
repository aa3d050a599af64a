#include "startup/SettingsLoader.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/prctl.h>

namespace {

class SettingsLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    QString writeFile(const QString &name, const QByteArray &text, QFile::Permissions permissions =
                                                                        QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        QFile::setPermissions(path, permissions);
        return path;
    }

    static SettingsLoadResult load(QStringList args) { return loadStartupSettings(QStringList{"dtr-kiosk"} + args); }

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
    EXPECT_EQ(r.settings.database.tls, DatabaseSettings::Tls::Verify);
}

TEST_F(SettingsLoaderTest, EncryptionSettingsAndTheReaderSocketWithoutARuntimeFolder)
{
    const QString ini = writeFile(QStringLiteral("kiosk.ini"), "DatabaseTls=require\nDatabaseCaFile=/etc/dtr/ca.pem\n");
    const auto fromFile = load({"--config", ini});
    ASSERT_TRUE(fromFile.ok()) << fromFile.error.toStdString();
    EXPECT_EQ(fromFile.settings.database.tls, DatabaseSettings::Tls::Require);
    EXPECT_EQ(fromFile.settings.database.caFile, QStringLiteral("/etc/dtr/ca.pem"));
    EXPECT_EQ(load({"--database-tls", "OFF"}).settings.database.tls, DatabaseSettings::Tls::Off);

    // No shared folder in its place: the reader refuses to start on an empty path.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto withoutRuntime = load({});
    if (!runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", runtime);
    ASSERT_TRUE(withoutRuntime.ok());
    EXPECT_TRUE(withoutRuntime.settings.readerSocket.isEmpty()) << withoutRuntime.settings.readerSocket.toStdString();
}

TEST_F(SettingsLoaderTest, FileValuesAndCommandLineOverrides)
{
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
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0) << "a process holding the password must not leave it in a core file";

    const auto overridden = load({"--config", ini, "--site-code", "PASKEN", "--connection-mode", "", "--database", "/x.db"});
    ASSERT_TRUE(overridden.ok());
    EXPECT_EQ(overridden.settings.SiteCode, QStringLiteral("PASKEN"));
    EXPECT_EQ(overridden.settings.ConnectionMode, QString());
    EXPECT_EQ(overridden.settings.database.kind, DatabaseSettings::Kind::Embedded);
    EXPECT_EQ(overridden.settings.database.file, QStringLiteral("/x.db"));
}

TEST_F(SettingsLoaderTest, BadInputNamesWhatIsWrong)
{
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
    QFile::setPermissions(dir.filePath(QStringLiteral("shared")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                     | QFile::WriteGroup | QFile::ExeGroup);
    const QString inSharedFolder = writeFile(QStringLiteral("shared/kiosk.ini"), "DatabaseServer=db1\n");
    const QString badTls = writeFile(QStringLiteral("tls.ini"), "DatabaseTls=maybe\n");
    struct Case
    {
        const char *name;
        QStringList args;
        QString mentions;
    };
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
        EXPECT_FALSE(r.error.contains(QStringLiteral("secret"))) << c.name;
    }
}

} // namespace

/*
 * Builds the start-up settings from three layers: the defaults in StartupSettings, the values of
 * one INI file, and the command line, each overriding the one before. The table kKeys drives the
 * parser, the file reading, the merge and the help text, so that these agree on names. The merged
 * text is collected in a hash first and only then converted and checked; the first fault ends the
 * load with an error. The database password takes a separate path at the end, from a file or a
 * systemd credential.
 */
#include "startup/SettingsLoader.h"

#include "database/SecretMemory.h"
#include "startup/SecretFile.h"
#include "startup/TrustedFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// One setting: its key in the settings file and its command-line option.
struct SettingKey
{
    const char *key;
    const char *option;
    const char *description;
};

// A row makes a setting known to the parser, the file reader and the help, but it has no effect
// until loadStartupSettings also takes its key out of the merged values. The key is repeated there
// as a literal, so a key renamed only here is silently ignored.
const SettingKey kKeys[] = {
    {"ConnectionMode", "connection-mode", "\"1\": sign in through the login component; anything else: own connection."},
    {"SiteCode", "site-code", "The site the kiosk belongs to (ORV, TELB, WUK, PASKEN, GIRT, ...)."},
    {"DatabaseKind", "database-kind", "embedded, sqlserver or postgresql."},
    {"DatabaseFile", "database", "The embedded PAYROLL file (implies --database-kind embedded)."},
    {"DatabaseServer", "database-server", "Host name or address of the database server."},
    {"DatabasePort", "database-port", "Port of the database server (default: the server kind's own)."},
    {"DatabaseUser", "database-user", "Login name on the database server."},
    {"DatabasePasswordFile", "database-password-file", "File holding the password; readable by its owner only."},
    {"TdsVersion", "tds-version", "TDS protocol version for SQL Server (default 7.4)."},
    {"OdbcDriver", "odbc-driver", "ODBC driver name (default: FreeTDS or PostgreSQL Unicode)."},
    {"DatabaseTls", "database-tls", "verify (default): encrypted, server certificate checked; require; off."},
    {"DatabaseCaFile", "database-ca-file", "Certificate of the authority that signed the server's certificate."},
    {"FullScreen", "full-screen", "true: centre the kiosk screen on a full-screen window."},
    {"Reader", "reader", "Fingerprint reader: libfprint, simulated or none."},
    {"ReaderSocket", "reader-socket", "Socket of the simulated reader."},
    {"TemplateKeyFile", "template-key-file", "File holding the key that seals the registered fingers; owner only."},
    {"ClockMaxStep", "clock-max-step", "Minutes the server's time may move this computer's clock at most (default 60)."},
    {"OfflinePunches", "offline-punches", "on: keep punches on the kiosk while the server is away (default off)."},
    {"StateFolder", "state-folder", "The kiosk's own files: punch journal, cache (default ~/.local/state/dtr)."},
    {"OfflineJournalLimit", "offline-journal-limit", "Punches the kiosk's journal keeps at most (default 20000)."},
    {"ClockOffsetLimit", "clock-offset-limit", "Seconds the kiosk's clock may be off before its punches are flagged (default 120)."},
    {"HeartbeatInterval", "heartbeat-interval", "Seconds between the kiosk's heartbeats to the server (default 30)."},
};

const char kPasswordCredential[] = "dtr-database-password";

// Ignores case and surrounding blanks, so " Yes " gives true. Other text, the empty string
// included, returns false and leaves *value as it was, so that the caller can report it rather
// than take it for "off".
bool parseBool(const QString &text, bool *value)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("on"))
        *value = true;
    else if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("off"))
        *value = false;
    else
        return false;
    return true;
}

} // namespace

// Skips packageFile when it is empty or already listed, as happens when XDG_CONFIG_DIRS contains
// /etc: that folder then yields /etc/dtr/kiosk.ini itself.
QStringList settingsSearchPath(const QString &packageFile)
{
    // The user's folder first, then the system's (Qt reads XDG_CONFIG_HOME and XDG_CONFIG_DIRS).
    QStringList files;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << folder + QStringLiteral("/dtr/kiosk.ini");
    if (!packageFile.isEmpty() && !files.contains(packageFile))
        files << packageFile;
    return files;
}

QString defaultSettingsFile(const QStringList &searchPath)
{
    // A name that exists but is no file (a folder) is taken, so that the error names it.
    for (const QString &file : searchPath) {
        if (QFileInfo::exists(file))
            return file;
    }
    return {};
}

QString startupSettingsHelp()
{
    // Width of the option column. Descriptions start after two blanks plus 34, and the file names
    // are set two further in, at 34 + 4 = 38.
    constexpr int kColumn = 34;
    QString text = QStringLiteral("  %1The settings file (INI); without it, the first of these that exists:\n")
                       .arg(QStringLiteral("--config FILE").leftJustified(kColumn));
    for (const QString &file : settingsSearchPath())
        text += QString(kColumn + 4, QLatin1Char(' ')) + file + QLatin1Char('\n');
    text += QStringLiteral("Every setting of the file [its key] can be given on the command line, which wins:\n");
    for (const SettingKey &k : kKeys) {
        const QString option = QStringLiteral("--%1 VALUE").arg(QLatin1String(k.option));
        text += QStringLiteral("  %1%2 [%3]\n")
                    .arg(option.leftJustified(kColumn), QLatin1String(k.description), QLatin1String(k.key));
    }
    return text;
}

// The checks stop at the first fault. The settings are then only partly filled and may hold the
// rejected value itself, so a caller must look at ok() before using them.
SettingsLoadResult loadStartupSettings(const QStringList &arguments, const QStringList &searchPath)
{
    SettingsLoadResult result;
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("config"), QStringLiteral("Settings file (INI)."), QStringLiteral("FILE")});
    for (const SettingKey &k : kKeys)
        parser.addOption({QString::fromLatin1(k.option), QString::fromLatin1(k.description), QStringLiteral("VALUE")});
    // parse() reports an unknown option or a missing value back here, where process() would end
    // the program. No help option is registered, so --help counts as unknown too.
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }

    // Values from the file first, each replaced by its command-line option when given.
    QString file = parser.isSet(QStringLiteral("config")) ? parser.value(QStringLiteral("config"))
                                                          : defaultSettingsFile(searchPath);
    // Holds only what was actually given, so that contains() below can tell an absent setting,
    // which keeps its default, from an empty one, which may be an error.
    QHash<QString, QString> values;
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        // A file named with --config that is missing fails here; the search path is not tried
        // instead.
        if (!info.isFile() || !info.isReadable()) {
            result.error = QStringLiteral("The settings file %1 cannot be read.").arg(file);
            return result;
        }
        // Whoever may change this file decides where the password goes.
        const QString untrusted = TrustedFile::untrustedReason(file, QStringLiteral("settings file"));
        if (!untrusted.isEmpty()) {
            result.error = untrusted;
            return result;
        }
        QSettings ini(file, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) {
            result.error = QStringLiteral("The settings file %1 is not a valid settings file.").arg(file);
            return result;
        }
        // Keys outside the table are passed over without an error, so a misspelt key in the file
        // leaves its setting at the default.
        for (const SettingKey &k : kKeys) {
            const QString key = QString::fromLatin1(k.key);
            if (ini.contains(key))
                values.insert(key, ini.value(key).toString());
        }
    }
    // isSet decides, not the value: an option given with an empty value still replaces what the
    // file says.
    for (const SettingKey &k : kKeys) {
        const QString option = QString::fromLatin1(k.option);
        if (parser.isSet(option))
            values.insert(QString::fromLatin1(k.key), parser.value(option));
    }

    StartupSettings &s = result.settings;
    s.ConnectionMode = values.value(QStringLiteral("ConnectionMode"), s.ConnectionMode);
    s.SiteCode = values.value(QStringLiteral("SiteCode"), s.SiteCode);
    DatabaseSettings &db = s.database;
    if (values.contains(QStringLiteral("DatabaseKind"))
        && !parseDatabaseKind(values.value(QStringLiteral("DatabaseKind")), &db.kind)) {
        result.error = QStringLiteral("DatabaseKind must be embedded, sqlserver or postgresql, not \"%1\".")
                           .arg(values.value(QStringLiteral("DatabaseKind")));
        return result;
    }
    // --database outranks the kind from either source: --database-kind sqlserver with --database
    // /tmp/p.db ends as embedded. DatabaseFile in the settings file does not do this, since the
    // parser is asked and not the merged values. This must follow the parsing of DatabaseKind,
    // which would otherwise overwrite it.
    if (parser.isSet(QStringLiteral("database")))
        db.kind = DatabaseSettings::Kind::Embedded;
    db.file = values.value(QStringLiteral("DatabaseFile"));
    if (db.file.isEmpty())
        db.file = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dtr/payroll.db");
    db.server = values.value(QStringLiteral("DatabaseServer"));
    db.user = values.value(QStringLiteral("DatabaseUser"));
    db.tdsVersion = values.value(QStringLiteral("TdsVersion"), db.tdsVersion);
    db.odbcDriver = values.value(QStringLiteral("OdbcDriver"));
    if (values.contains(QStringLiteral("DatabaseTls"))
        && !parseDatabaseTls(values.value(QStringLiteral("DatabaseTls")), &db.tls)) {
        result.error = QStringLiteral("DatabaseTls must be verify, require or off, not \"%1\".")
                           .arg(values.value(QStringLiteral("DatabaseTls")));
        return result;
    }
    db.templateKeyFile = values.value(QStringLiteral("TemplateKeyFile"));
    // Resolved against the working directory at start-up: template.key given in /opt/kiosk becomes
    // /opt/kiosk/template.key, whatever the directory is later. An empty name stays empty.
    if (!db.templateKeyFile.isEmpty())
        db.templateKeyFile = QFileInfo(db.templateKeyFile).absoluteFilePath();
    db.caFile = values.value(QStringLiteral("DatabaseCaFile"));
    if (!db.caFile.isEmpty())
        db.caFile = QFileInfo(db.caFile).absoluteFilePath();
    if (values.contains(QStringLiteral("DatabasePort"))) {
        bool ok = false;
        db.port = values.value(QStringLiteral("DatabasePort")).toInt(&ok);
        // toInt gives 0 when the text is no number, so db.port has lost its default on this path.
        // Both ends are allowed: 1 and 65535 pass.
        if (!ok || db.port <= 0 || db.port > 65535) {
            result.error = QStringLiteral("DatabasePort must be a port number, not \"%1\".")
                               .arg(values.value(QStringLiteral("DatabasePort")));
            return result;
        }
    }
    if (values.contains(QStringLiteral("FullScreen"))
        && !parseBool(values.value(QStringLiteral("FullScreen")), &s.fullScreen)) {
        result.error = QStringLiteral("FullScreen must be true or false, not \"%1\".")
                           .arg(values.value(QStringLiteral("FullScreen")));
        return result;
    }
    // Normalised before the comparison and stored that way, so " None " becomes "none" and other
    // code can compare exactly. An empty Reader is refused, not defaulted.
    s.reader = values.value(QStringLiteral("Reader"), s.reader).trimmed().toLower();
    if (s.reader != QLatin1String("libfprint") && s.reader != QLatin1String("simulated") && s.reader != QLatin1String("none")) {
        result.error = QStringLiteral("Reader must be libfprint, simulated or none, not \"%1\".").arg(s.reader);
        return result;
    }
    // Without a setting, /run/user/1000 in XDG_RUNTIME_DIR gives /run/user/1000/dtr-reader.sock;
    // without that variable the name stays empty and no error is raised here.
    s.readerSocket = values.value(QStringLiteral("ReaderSocket"));
    if (s.readerSocket.isEmpty()) {
        // Only a folder of this user's own: in a shared one another user could take the name first.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty())
            s.readerSocket = runtime + QStringLiteral("/dtr-reader.sock");
    }

    if (values.contains(QStringLiteral("HeartbeatInterval"))) {
        bool ok = false;
        s.heartbeatSeconds = values.value(QStringLiteral("HeartbeatInterval")).trimmed().toInt(&ok);
        if (!ok || s.heartbeatSeconds < 1 || s.heartbeatSeconds > 3600) {
            result.error = QStringLiteral("HeartbeatInterval must be a number of seconds from 1 to 3600, not \"%1\".")
                               .arg(values.value(QStringLiteral("HeartbeatInterval")));
            return result;
        }
    }
    if (values.contains(QStringLiteral("ClockMaxStep"))) {
        bool ok = false;
        s.clockMaxStepMinutes = values.value(QStringLiteral("ClockMaxStep")).trimmed().toInt(&ok);
        // Counted in minutes, while ServerClockBounds counts seconds: the default 60 here equals
        // its 60 * 60. Zero is refused, and the only upper limit is what fits an int.
        if (!ok || s.clockMaxStepMinutes <= 0) {
            result.error = QStringLiteral("ClockMaxStep must be a number of minutes above 0, not \"%1\".")
                               .arg(values.value(QStringLiteral("ClockMaxStep")));
            return result;
        }
    }

    if (values.contains(QStringLiteral("OfflinePunches"))
        && !parseBool(values.value(QStringLiteral("OfflinePunches")), &s.offlinePunches)) {
        result.error = QStringLiteral("OfflinePunches must be on or off, not \"%1\".")
                           .arg(values.value(QStringLiteral("OfflinePunches")));
        return result;
    }
    s.stateFolder = values.value(QStringLiteral("StateFolder"));
    // The /dtr ending is added to the fallback alone; a StateFolder that was given is used as it
    // stands. With XDG_STATE_HOME unset and the home folder /home/kiosk the result is
    // /home/kiosk/.local/state/dtr.
    if (s.stateFolder.isEmpty()) {
        const QString state = qEnvironmentVariable("XDG_STATE_HOME");
        s.stateFolder = (state.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : state)
                        + QStringLiteral("/dtr");
    }
    s.stateFolder = QFileInfo(s.stateFolder).absoluteFilePath();
    // Each row points at the settings field it fills, so one loop converts and checks both
    // numbers. The fields already hold their defaults and keep them when the key is absent.
    const struct
    {
        const char *key;
        int *value;
        int minimum;
        int maximum;
    } numbers[] = {{"OfflineJournalLimit", &s.offlineJournalLimit, 1, 10000000},
                   {"ClockOffsetLimit", &s.clockOffsetLimitSeconds, 1, 86400}};
    for (const auto &n : numbers) {
        const QString key = QString::fromLatin1(n.key);
        if (!values.contains(key))
            continue;
        bool ok = false;
        *n.value = values.value(key).trimmed().toInt(&ok);
        if (!ok || *n.value < n.minimum || *n.value > n.maximum) {
            // The user's text is filled in last, so that a "%2" typed in it is not mistaken for a
            // placeholder.
            result.error = QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\".")
                               .arg(key)
                               .arg(n.minimum)
                               .arg(n.maximum)
                               .arg(values.value(key));
            return result;
        }
    }

    // The password never comes from the settings file or the command line themselves.
    const QString passwordFile = values.value(QStringLiteral("DatabasePasswordFile"));
    // A named password file takes the place of the systemd credential; the two are not tried in
    // turn, so a failure with the file is an error even when the credential exists.
    const SecretReadResult secret = passwordFile.isEmpty()
                                        ? readSystemdCredential(QString::fromLatin1(kPasswordCredential))
                                        : readOwnerOnlySecret(passwordFile);
    if (!secret.ok()) {
        result.error = secret.error;
        return result;
    }
    // An empty secret without an error is accepted as no password, and then there is nothing to
    // keep out of a core dump. Otherwise the call is made before the caller gets the password.
    if (!secret.secret.isEmpty())
        SecretMemory::keepOutOfCoreDumps();
    db.password = secret.secret;
    return result;
}

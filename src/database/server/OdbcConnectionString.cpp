#include "database/server/OdbcConnectionString.h"

#include "database/SecretMemory.h"

#include "database/server/ServerComputerName.h"
#include "database/server/ServerHostList.h"

namespace OdbcConnectionString {

namespace {

bool hasNul(const QString &value)
{
    return value.contains(QChar(0));
}

// psqlODBC splits at ";" and keeps braces of all values but the password.
bool isBareValue(const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') || c.unicode() < 0x20)
            return false;
    }
    return value == value.trimmed();
}

// The password braced straight into text: a braced copy made aside would stay behind in freed
// memory, as would the old buffer of a string that grew after it was added.
void appendBracedSecret(QString &text, const char *key, const QString &secret)
{
    text += QLatin1String(key);
    text += QLatin1String("={");
    for (const QChar c : secret) {
        text += c;
        if (c == QLatin1Char('}'))
            text += c;
    }
    text += QLatin1String("};");
}

} // namespace

QString quoted(const QString &value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + doubled + QLatin1Char('}');
}

QString defaultDriver(DatabaseSettings::Kind kind)
{
    return kind == DatabaseSettings::Kind::SqlServer ? QStringLiteral("FreeTDS") : QStringLiteral("PostgreSQL Unicode");
}

int defaultPort(DatabaseSettings::Kind kind)
{
    return kind == DatabaseSettings::Kind::SqlServer ? 1433 : 5432;
}

DbResult<QString> build(const DatabaseSettings &settings, const QString &database, const QString &user,
                        const QString &password, const QString &hostName)
{
    using Result = DbResult<QString>;
    const QString driver = settings.odbcDriver.isEmpty() ? defaultDriver(settings.kind) : settings.odbcDriver;
    const int port = settings.port > 0 ? settings.port : defaultPort(settings.kind);
    const bool freeTds = settings.kind == DatabaseSettings::Kind::SqlServer;

    struct Named
    {
        const char *setting;
        const QString *value;
    };
    const Named values[] = {{"OdbcDriver", &driver},     {"DatabaseServer", &settings.server},
                            {"database name", &database}, {"DatabaseUser", &user},
                            {"host name", &hostName},     {"TdsVersion", &settings.tdsVersion}};
    for (const Named &named : values) {
        if (hasNul(*named.value))
            return Result::failure(QStringLiteral("The %1 setting holds a NUL character.").arg(QLatin1String(named.setting)));
    }
    if (hasNul(password))
        return Result::failure(QStringLiteral("The password holds a NUL character."));

    QString text;
    // Room for everything up front, so that the string never moves once the password is in it.
    text.reserve(2048 + 2 * (driver.size() + settings.server.size() + database.size() + user.size() + password.size()
                             + 2 * hostName.size() + settings.tdsVersion.size() + settings.caFile.size()));
    const char *const reservedAt = reinterpret_cast<const char *>(text.constData());
    auto braced = [&text](const char *key, const QString &value) {
        text += QLatin1String(key) + QLatin1Char('=') + quoted(value) + QLatin1Char(';');
    };
    QString refused;
    auto bare = [&](const char *key, const QString &value, const char *setting) {
        if (!isBareValue(value) && refused.isEmpty())
            refused = QLatin1String(setting);
        text += QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char(';');
    };
    auto value = [&](const char *key, const QString &v, const char *setting) {
        if (freeTds)
            braced(key, v);
        else
            bare(key, v, setting);
    };

    // The CA file travels inside psqlODBC's braced libpq options: libpq's own quoting inside,
    // and nothing that could end the braces or the option.
    const bool pinsCa = !freeTds && settings.tls == DatabaseSettings::Tls::Verify && !settings.caFile.isEmpty();
    if (pinsCa && (!isBareValue(settings.caFile) || hasNul(settings.caFile)))
        return Result::failure(QStringLiteral("The DatabaseCaFile setting holds \";\", \"{\", \"}\", a control character "
                                              "or blanks at an end, which the PostgreSQL ODBC driver cannot take."));

    // Several servers (a primary and its standbys): psqlODBC hands the lists to libpq, which tries
    // them in order; FreeTDS takes one server, and the server connection tries them one by one.
    const DbResult<ServerHostList> servers = ServerHostList::parse(settings.server, port);
    if (!freeTds && !servers.ok())
        return Result::failure(servers.status.description());
    braced("DRIVER", driver);
    value("SERVER", freeTds ? settings.server : servers.value.hostsText(), "DatabaseServer");
    // psqlODBC cuts its PORT value at 9 characters: a list of ports goes to libpq directly (pqopt).
    const bool severalServers = !freeTds && servers.value.hosts.size() > 1;
    if (!severalServers)
        text += QStringLiteral("PORT=%1;").arg(freeTds ? QString::number(port) : servers.value.portsText());
    value("DATABASE", database, "database name");
    value("UID", user, "DatabaseUser");
    appendBracedSecret(text, "PWD", password);
    if (freeTds) {
        // TDS 7.3 or later carries the date types; Qt hands FreeTDS UTF-8 bytes.
        braced("TDS_Version", settings.tdsVersion.isEmpty() ? QStringLiteral("7.4") : settings.tdsVersion);
        braced("ClientCharset", QStringLiteral("UTF-8"));
        braced("WSID", hostName);
        braced("APP", hostName);
        // FreeTDS takes the authority and the name check only from freetds.conf ("ca file",
        // "check certificate hostname"); the connection string can only insist on encryption.
        if (settings.tls != DatabaseSettings::Tls::Off)
            braced("Encryption", QStringLiteral("require"));
    } else {
        // verify-full: encrypted, the certificate signed by the authority and naming the server.
        // channel_binding=require: libpq answers no password request but SCRAM bound to this TLS
        // session, so a cleartext or MD5 request gets nothing (libpq 15 has no require_auth).
        switch (settings.tls) {
        case DatabaseSettings::Tls::Verify: text += QLatin1String("SSLMode=verify-full;"); break;
        case DatabaseSettings::Tls::Require: text += QLatin1String("SSLMode=require;"); break;
        case DatabaseSettings::Tls::Off: text += QLatin1String("SSLMode=disable;"); break;
        }
        // A dead peer is noticed even when no packet comes back: keepalives while idle, and
        // unacknowledged data given up after 20 s (the statement timeout is enforced by the
        // server, so it cannot end a wait on a server that vanished).
        // The session starts under the program's name, the same on every kiosk: a transaction-mode
        // pooler sets a client's start-up parameters again before each of its transactions that runs
        // in a server session last used with other values, which with a name per kiosk was a SET
        // before nearly every statement. The computer's name goes with the calls that need it.
        // With several servers only one that accepts writes will do.
        // Statements are not prepared by name on the server: a transaction-mode pooler hands the next
        // transaction to another server session, where the name does not exist.
        text += QLatin1String("UseServerSidePrepare=0;");
        // No Debug=0;CommLog=0 here: the driver list of our own turns its log off (OdbcDriverLog), and
        // with those keys the drivers keep two more copies of the whole string, password and all.
        text += QLatin1String("KeepaliveTime=30;KeepaliveInterval=5;pqopt={tcp_user_timeout=20000 application_name=")
                + ServerComputerName::programName();
        if (settings.tls != DatabaseSettings::Tls::Off)
            text += QLatin1String(" channel_binding=require");
        if (pinsCa) {
            QString path = settings.caFile;
            path.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
            text += QLatin1String(" sslrootcert='") + path + QLatin1Char('\'');
        }
        if (severalServers)
            text += QLatin1String(" port=") + servers.value.portsText() + QLatin1String(" target_session_attrs=read-write");
        text += QLatin1String("};");
    }
    Q_ASSERT(reinterpret_cast<const char *>(text.constData()) == reservedAt);
    (void)reservedAt;
    if (!refused.isEmpty()) {
        SecretMemory::wipe(text);
        return Result::failure(QStringLiteral("The %1 setting holds \";\", \"{\", \"}\", a control character or "
                                              "blanks at an end, which the PostgreSQL ODBC driver cannot take.")
                                   .arg(refused));
    }
    return {text, DbStatus::success()};
}

QString explainFailure(const DatabaseSettings &settings, const QString &driverText)
{
    if (settings.kind == DatabaseSettings::Kind::PostgreSql && driverText.contains(QLatin1String("channel binding")))
        return QStringLiteral("The server %1 did not ask for the password by SCRAM over the encrypted connection (it "
                              "asked for a cleartext or MD5 password, or a pooler in between cannot bind SCRAM to "
                              "TLS), so the password was not sent. Driver: %2")
            .arg(settings.server, driverText);
    return driverText;
}

} // namespace OdbcConnectionString

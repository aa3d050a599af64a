/*
 * Gives this process its own copy of the unixODBC driver list with driver logging switched off.
 * keepOutOfTmp runs setUp once, which reads the system's list, passes its text through
 * withLoggingOff, checks the target folder and writes the copy there. Only then does it change the
 * environment, so a failure at an earlier step leaves the driver manager reading the system's
 * list.
 */
#include "database/server/OdbcDriverLog.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace OdbcDriverLog {

namespace {

// Where unixODBC finds the system's driver list: $ODBCSYSINI (a folder), else /etc, with
// $ODBCINSTINI (a file name), else odbcinst.ini.
QString systemListPath()
{
    const QString folder = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    const QString name = qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
    // An absolute ODBCINSTINI overrides the folder as well: "/opt/x.ini" is taken as it stands,
    // while "x.ini" with ODBCSYSINI unset gives "/etc/x.ini".
    return QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name;
}

// The folder must be this user's alone: the list names the libraries the driver manager loads.
QString ownerOnlyFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be made").arg(folder);
    const QByteArray path = QFile::encodeName(folder);
    struct stat st{};
    // lstat does not follow symbolic links, so a link fails here even when it points to a folder
    // of this user's.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QStringLiteral("%1 is not a folder of this user's").arg(folder);
    // 077 covers the bits of group and others: 0755 & 077 is 055, so the mode becomes 0700.
    if ((st.st_mode & 077) && ::chmod(path.constData(), 0700) != 0)
        return QStringLiteral("the folder %1 cannot be made this user's alone").arg(folder);
    return {};
}

QString setUp(const QString &folder)
{
    // Must come before the environment changes below, after which systemListPath would name our
    // own copy.
    QFile system(systemListPath());
    if (!system.open(QIODevice::ReadOnly))
        return QStringLiteral("the driver list %1 cannot be read: %2").arg(system.fileName(), system.errorString());
    const QString text = withLoggingOff(QString::fromUtf8(system.readAll()), folder);
    const QString refused = ownerOnlyFolder(folder);
    if (!refused.isEmpty())
        return refused;
    // QSaveFile replaces an earlier list only at commit, so a failed write leaves that one whole.
    QSaveFile list(folder + QStringLiteral("/odbcinst.ini"));
    if (!list.open(QIODevice::WriteOnly) || list.write(text.toUtf8()) < 0 || !list.commit())
        return QStringLiteral("the driver list %1 cannot be written: %2").arg(list.fileName(), list.errorString());
    if (!QFile::setPermissions(list.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("the driver list %1 cannot be made this user's alone").arg(list.fileName());
    qputenv("ODBCSYSINI", QFile::encodeName(folder));
    // A leftover ODBCINSTINI could still lead to a file other than the odbcinst.ini written here.
    qunsetenv("ODBCINSTINI");
    return {};
}

bool isLoggingKey(const QString &line)
{
    // The name left of the first "=" is compared whole: "commlog = 1" matches, "DebugLevel=1" does
    // not.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    const QString key = line.left(equals).trimmed();
    for (const char *name : {"Debug", "CommLog", "Logdir"}) {
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString defaultFolder()
{
    // With several entries, "/var/lib/a:/var/lib/b" gives "/var/lib/a/odbc".
    const QString state = qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    const QString base = !state.isEmpty()
                             ? state
                             : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dtr");
    return base + QStringLiteral("/odbc");
}

QString withLoggingOff(const QString &systemList, const QString &logFolder)
{
    QString out;
    for (const QString &line : systemList.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (isLoggingKey(trimmed) && !trimmed.startsWith(QLatin1Char('#')) && !trimmed.startsWith(QLatin1Char(';')))
            continue;
        out += line + QLatin1Char('\n');
        // The settings follow their section's header line so that they belong to that section.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
            out += QStringLiteral("Debug=0\nCommLog=0\nLogdir=%1\n").arg(logFolder);
    }
    return out;
}

QString keepOutOfTmp(const QString &folder)
{
    static std::once_flag once;
    static QString outcome;
    std::call_once(once, [&] { outcome = setUp(folder); });
    return outcome;
}

} // namespace OdbcDriverLog

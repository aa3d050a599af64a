#include "controls/button/GraphicsMode.h"

#include <QRegularExpression>
#include <QStringList>

#include <sys/utsname.h>

namespace GraphicsMode {

std::optional<OsVersion> readOsVersion()
{
    utsname info{};
    if (uname(&info) != 0)
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = re.match(QString::fromLocal8Bit(info.release));
    if (!m.hasMatch())
        return std::nullopt;
    // Linux has no platform id of its own; 2 stands for the current family
    // of systems, so that only the major.minor of the kernel varies.
    return OsVersion{2, m.captured(1).toInt(), m.captured(2).toInt()};
}

QString versionText(const OsVersion &v)
{
    return QStringLiteral("%1.%2.%3").arg(v.platformId).arg(v.major).arg(v.minor);
}

int modeForVersion(const std::optional<OsVersion> &version)
{
    if (!version)
        return 0;
    const QString text = versionText(*version);
    // The listed versions; only two of them ask for a mode of their own.
    static const QStringList known = {"1.4.10", "2.5.0", "2.4.0", "2.3.51", "1.4.0", "2.5.1", "1.4.90"};
    if (!known.contains(text))
        return 0;
    if (text == QLatin1String("2.4.0"))
        return 1;
    if (text == QLatin1String("2.3.51"))
        return 2;
    return 0;
}

} // namespace GraphicsMode

int DefaultGraphicsMode()
{
    return GraphicsMode::modeForVersion(GraphicsMode::readOsVersion());
}

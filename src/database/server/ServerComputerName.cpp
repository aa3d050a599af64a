/*
 * Chooses the application names that a PostgreSQL session carries. Both functions rest on
 * travelsIntact: a name that passes is used unchanged, otherwise applicationName falls back to a
 * hash tag and programName to a fixed name.
 */
#include "database/server/ServerComputerName.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace ServerComputerName {

namespace {

bool travelsIntact(const QString &hostName)
{
    // Counting characters is enough for the 63-byte limit, as the loop lets only ASCII through,
    // one byte each.
    if (hostName.isEmpty() || hostName.size() > 63)
        return false;
    for (const QChar c : hostName) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                           || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

QString applicationName(const QString &hostName)
{
    if (travelsIntact(hostName))
        return hostName;
    QByteArray folded = hostName.toUtf8();
    // Only the bytes of A-Z change, so "PC É" and "pc É" share a tag, but "pc é" gets another.
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    // The "~" is refused by travelsIntact, so no name sent as it stands can equal a tag; the tag's
    // 36 characters stay below the limit.
    return QStringLiteral("dtr~")
           + QString::fromLatin1(QCryptographicHash::hash(folded, QCryptographicHash::Md5).toHex());
}

QString programName()
{
    // Read once: connections are opened on their sessions' own threads.
    static const QString name = [] {
        const QString program = QCoreApplication::applicationName();
        return travelsIntact(program) ? program : QStringLiteral("dtr");
    }();
    return name;
}

} // namespace ServerComputerName

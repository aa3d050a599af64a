#include "database/admin/MissingRight.h"

#include <QRegularExpression>

namespace MissingRight {

bool isMissingRight(const DbStatus &status)
{
    if (status.ok())
        return false;
    const QString text = status.description();
    return text.contains(QLatin1String("permission denied"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("permission was denied"), Qt::CaseInsensitive);
}

DbStatus explain(const DbStatus &status, const QString &doing, const QString &role)
{
    if (!isMissingRight(status) || status.description().startsWith(QLatin1String("This login may not")))
        return status;
    return DbStatus::failure(QStringLiteral("This login may not %1; that needs the %2 role. (%3)")
                                 .arg(doing, role, status.description()));
}

DbStatus plainly(const DbStatus &status)
{
    if (!isMissingRight(status) || status.description().startsWith(QLatin1String("This login may not")))
        return status;
    const QString text = status.description();
    QString refused = QStringLiteral("do this");
    static const QRegularExpression sqlServer(
        QStringLiteral("The (\\w+) permission was denied on the (?:column '([^']*)' of the )?object '([^']*)'"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression postgreSql(QStringLiteral("permission denied for (\\w+) \"?([\\w.]+)\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (const auto m = sqlServer.match(text); m.hasMatch()) {
        const QString verb = m.captured(1).toUpper();
        const QString object = m.captured(2).isEmpty() ? m.captured(3)
                                                       : QStringLiteral("%1 of %2").arg(m.captured(2), m.captured(3));
        const QString doing = verb == QLatin1String("SELECT")    ? QStringLiteral("read")
                              : verb == QLatin1String("INSERT")  ? QStringLiteral("add to")
                              : verb == QLatin1String("UPDATE")  ? QStringLiteral("change")
                              : verb == QLatin1String("DELETE")  ? QStringLiteral("remove from")
                              : verb == QLatin1String("EXECUTE") ? QStringLiteral("run")
                                                                 : verb.toLower() + QStringLiteral(" on");
        refused = doing + QLatin1Char(' ') + object;
    } else if (const auto p = postgreSql.match(text); p.hasMatch()) {
        const QString kind = p.captured(1).toLower();
        const bool runs = kind == QLatin1String("function") || kind == QLatin1String("procedure");
        refused = (runs ? QStringLiteral("run the %1 %2") : QStringLiteral("use the %1 %2")).arg(kind, p.captured(2));
    }
    return DbStatus::failure(
        QStringLiteral("This login may not %1 on this server; a role that grants it is needed. (%2)").arg(refused, text));
}

} // namespace MissingRight

/*
 * Rewords a server's permission refusal so that it names the barred change and the role it needs,
 * recognising the refusal by its English text.
 */
#include "database/admin/MissingRight.h"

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
    // An explained text still holds the server's words, so without the prefix test a second call
    // would wrap it again.
    if (!isMissingRight(status) || status.description().startsWith(QLatin1String("This login may not")))
        return status;
    return DbStatus::failure(QStringLiteral("This login may not %1; that needs the %2 role. (%3)")
                                 .arg(doing, role, status.description()));
}

} // namespace MissingRight

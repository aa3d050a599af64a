#include "database/server/ServerErrorText.h"

#include <QRegularExpression>
#include <QSqlError>

namespace ServerErrorText {

QString fromError(const QSqlError &error)
{
    return clean(error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

QString clean(const QString &raw)
{
    QString text = raw.trimmed();
    // psqlODBC appends its own line after the server's message.
    const qsizetype driverLine = text.indexOf(QLatin1String(";\nError while "));
    if (driverLine >= 0)
        text.truncate(driverLine);
    if (text.startsWith(QLatin1String("ERROR: ")))
        text.remove(0, 7);
    // Every diagnostic record starts with the marks of the layers it passed; Qt joins the
    // records with blanks. Only the known marks go, so brackets in the message itself stay.
    static const QRegularExpression marks(
        QStringLiteral("(?:^|(?<=\\s))(?:\\[(?:unixODBC|Driver Manager|FreeTDS|SQL Server|Microsoft|"
                       "ODBC [^\\]]*|SQL Server Native Client [^\\]]*)\\])+\\s*"));
    text.remove(marks);
    return text.trimmed();
}

} // namespace ServerErrorText

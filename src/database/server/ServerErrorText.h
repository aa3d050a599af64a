#pragma once

#include <QString>

class QSqlError;

// The message a person reads from a server's error: the database's own text
// without the marks the ODBC layers put around it ("[unixODBC]", "[FreeTDS]",
// "[SQL Server]", psqlODBC's "ERROR: " and its trailing driver line), so a
// kiosk shows "Employee 7 is not in the employee masters." whichever server
// said it.
namespace ServerErrorText {

// The cleaned database text of the error, or its driver text when the database gave none.
QString fromError(const QSqlError &error);

// The same cleaning for text already taken out of an error.
QString clean(const QString &text);

} // namespace ServerErrorText

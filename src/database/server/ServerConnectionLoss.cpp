#include "database/server/ServerConnectionLoss.h"

#include <QSqlDriver>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace ServerConnectionLoss {

namespace {

// SQL_ATTR_CONNECTION_DEAD asks the driver without a round trip (psqlODBC and FreeTDS answer it).
bool driverSaysDead(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return false;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(SQLHANDLE)))
        return false;
    SQLHANDLE connection = *static_cast<const SQLHANDLE *>(handle.constData());
    if (!connection)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
}

} // namespace

bool isLost(const QSqlDatabase &db, const QSqlError &error)
{
    if (driverSaysDead(db))
        return true;
    // What the drivers say when the session is gone, whether or not they noticed it themselves:
    // SQLSTATE class 08 (connection exception), PostgreSQL's 57P01-57P03 (the session was ended
    // by an administrator, a crash or a shutdown), and the libpq and FreeTDS texts of a lost link.
    const QString text = error.databaseText() + QLatin1Char('\n') + error.driverText() + QLatin1Char('\n')
                         + error.nativeErrorCode();
    static const char *const signs[] = {
        "08S01", "08001", "08003", "08006", "57P01", "57P02", "57P03",
        "server closed the connection", "terminating connection", "no connection to the server",
        "could not send data", "could not receive data", "connection dead", "connection to server was lost",
        "Communication link failure", "Write to the server failed", "Read from the server failed",
    };
    for (const char *sign : signs) {
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace ServerConnectionLoss

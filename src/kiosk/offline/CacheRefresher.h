#pragma once

#include "database/ConnectionRule.h"
#include "database/DbStatus.h"
#include "database/TimeKeepingDatabase.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class DecisionCache;
class SqlTimeKeepingDatabase;

// Fills the kiosk's DecisionCache from the server. A full load (the first, then at least daily)
// copies every employee of the site's master table with the photos, every registered finger and
// each employee's last punch. In between, a refresh takes what is cheap to learn: the employees'
// text columns (without photos; a photo only for an employee new to the cache), the fingers by
// their ids (a registration adds a row, a removal deletes one: new ids are fetched, missing ones
// dropped) and the newest punches of the day. Each refresh also notes this computer's terminal.
// Made, used and destroyed on the kiosk's background thread, with a database connection of its own.
class CacheRefresher
{
public:
    using SessionOpener = std::function<DbResult<std::unique_ptr<DbSession>>()>;

    struct Options
    {
        QString cachePath;
        EmployeeTable employeeTable = EmployeeTable::tbcMaster;
        int fullEveryHours = 24;
    };

    ~CacheRefresher();
    static DbResult<std::unique_ptr<CacheRefresher>> make(const Options &options, SessionOpener opener);

    // A full load when one is due (or forced), else a refresh of the changes; the cache is left as
    // it was when the server fails on the way.
    DbStatus refresh(bool forceFull = false);
    // A punch this kiosk saved or forwarded: the later of it and the known last punch is kept.
    void notePunch(const HandPunch &punch);

private:
    CacheRefresher(const Options &options, SessionOpener opener);
    DbStatus connect();
    DbStatus loadEmployees(bool full);
    DbStatus loadFingers(bool full);
    DbStatus loadLastPunches(bool full);
    DbStatus noteTerminal();
    QString tableName() const;

    Options m_options;
    SessionOpener m_opener;
    std::unique_ptr<DecisionCache> m_cache;
    ConnectionState m_connection;
    std::unique_ptr<SqlTimeKeepingDatabase> m_database;
};

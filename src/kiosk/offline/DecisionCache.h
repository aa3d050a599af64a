#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"
#include "database/TimeKeepingDatabase.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>

// What the kiosk needs to decide while the server is away, copied from it: the employees of the
// site's master table (number, machine number, name, department, photo), their registered
// fingers as stored, and each employee's last punch. A SQLite file of its owner alone beside the
// punch journal. Each thread opens its own DecisionCache on the file: the background worker
// writes it, the window's thread only reads it (the write-ahead log lets it read during a refresh).
class DecisionCache
{
public:
    static inline const QString kFileName = QStringLiteral("decision-cache.db");

    struct Employee
    {
        QString empNum, machineNum, lastName, firstName, middleName, department;
        QVariant photo; // invalid: none, or not fetched yet
    };
    struct Finger
    {
        qint64 id = 0;
        QString empNum;
        int fingerIndex = 0;
        QByteArray fingerPrint;
        QVariant registeredAt;
    };

    ~DecisionCache();
    DecisionCache(const DecisionCache &) = delete;
    DecisionCache &operator=(const DecisionCache &) = delete;

    // Opens (creating owner-only) the cache at path.
    static DbResult<std::unique_ptr<DecisionCache>> open(const QString &path);
    // Removes the cache file and its companions (OfflinePunches turned off): the biometric data
    // it holds stays nowhere.
    static void drop(const QString &stateFolder);

    // The reads of the window, shaped as the server's answers.
    DbResult<DbRecordSet> lookupEmployee(EmployeeTable table, EmployeeKey key, const QString &empNum);
    DbResult<DbRecordSet> fingerPrints(const QString &empNum);
    // Columns Transdate (date-time), TransType; no row when none is known.
    DbResult<DbRecordSet> lastPunch(const QString &empNum);
    // The last full load (invalid before the first), and of which master table.
    QDateTime loadedAt();
    QString loadedTable();
    // This computer's terminal (its SaveAs) as the server last registered it; empty when it was not.
    QString terminal();

    // The writes of the refresh.
    bool transaction();
    DbStatus commit();
    void rollback();
    // Replaces everything (a full load): rows added afterwards with the calls below.
    DbStatus clear();
    DbStatus putEmployee(const Employee &employee, bool withPhoto);
    DbStatus removeEmployeesExcept(const QSet<QString> &empNums);
    QSet<QString> employeeNumbers();
    DbStatus putFinger(const Finger &finger);
    DbStatus removeFingersExcept(const QSet<qint64> &ids);
    QSet<qint64> fingerIds();
    // Keeps the later of the known last punch and this one.
    DbStatus notePunch(const QString &empNum, const QDateTime &at, const QString &transType);
    DbStatus setLoaded(const QDateTime &at, const QString &table);
    DbStatus setTerminal(const QString &saveAs);

private:
    DecisionCache(QString connectionName, QString path);
    QString meta(const QString &key);
    DbStatus setMeta(const QString &key, const QString &value);

    QString m_connectionName;
    QString m_path;
};

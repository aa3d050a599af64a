#include "database/embedded/EmbeddedSchema.h"

namespace EmbeddedSchema {

QStringList statements()
{
    // Both master tables share one layout: tbpMaster is the payroll master,
    // tbcMaster the time-keeping one (MachineNum is the number some sites type).
    const QString master = QStringLiteral(
        "CREATE TABLE %1 ("
        " empnum TEXT PRIMARY KEY NOT NULL,"
        " MachineNum TEXT,"
        " Lastname TEXT NOT NULL DEFAULT '',"
        " Firstname TEXT NOT NULL DEFAULT '',"
        " MiddleName TEXT,"
        " DepartmentCode TEXT,"
        " Photo BLOB)");
    return {
        QStringLiteral("PRAGMA journal_mode = WAL"),
        QStringLiteral("CREATE TABLE tbcDepartment (Code TEXT PRIMARY KEY NOT NULL, Description TEXT NOT NULL)"),
        master.arg(QStringLiteral("tbpMaster")),
        master.arg(QStringLiteral("tbcMaster")),
        QStringLiteral("CREATE INDEX ix_tbpMaster_MachineNum ON tbpMaster (MachineNum)"),
        QStringLiteral("CREATE INDEX ix_tbcMaster_MachineNum ON tbcMaster (MachineNum)"),
        QStringLiteral("CREATE TABLE tbcFingerPrint ("
                       " id INTEGER PRIMARY KEY,"
                       " empnum TEXT NOT NULL,"
                       " FingerIndex INTEGER NOT NULL DEFAULT 0,"
                       " FingerPrint BLOB NOT NULL,"
                       " RegisteredAt TEXT)"),
        QStringLiteral("CREATE INDEX ix_tbcFingerPrint_empnum ON tbcFingerPrint (empnum)"),
        // A computer may be registered more than once; the first row wins.
        QStringLiteral("CREATE TABLE tbcTerminal ("
                       " id INTEGER PRIMARY KEY,"
                       " ComputerName TEXT NOT NULL COLLATE NOCASE,"
                       " SaveAs TEXT)"),
        QStringLiteral("CREATE INDEX ix_tbcTerminal_ComputerName ON tbcTerminal (ComputerName)"),
        // TransDate is stored as "yyyy-MM-dd HH:mm:ss" so that text order is time order.
        QStringLiteral("CREATE TABLE tbcHandPunch ("
                       " id INTEGER PRIMARY KEY,"
                       " empnum TEXT NOT NULL,"
                       " TransDate TEXT NOT NULL,"
                       " TransType TEXT NOT NULL CHECK (TransType IN ('1', '3')),"
                       " ControlCode TEXT NOT NULL,"
                       " Terminal TEXT NOT NULL,"
                       " EntryDate TEXT NOT NULL DEFAULT (datetime('now', 'localtime')))"),
        QStringLiteral("CREATE INDEX ix_tbcHandPunch_TransDate ON tbcHandPunch (TransDate)"),
        QStringLiteral("CREATE INDEX ix_tbcHandPunch_empnum ON tbcHandPunch (empnum, TransDate)"),
        // The time record prepared by the inquiry, per employee and asking computer.
        QStringLiteral("CREATE TABLE tbcDTRInquery ("
                       " id INTEGER PRIMARY KEY,"
                       " empnum TEXT NOT NULL,"
                       " ComputerName TEXT NOT NULL COLLATE NOCASE,"
                       " WorkDate TEXT NOT NULL,"
                       " TimeIn TEXT,"
                       " TimeOut TEXT)"),
        QStringLiteral("CREATE INDEX ix_tbcDTRInquery_empnum ON tbcDTRInquery (empnum, ComputerName)"),
    };
}

} // namespace EmbeddedSchema

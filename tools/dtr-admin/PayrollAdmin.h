#pragma once

#include "database/DbStatus.h"

#include <QString>
#include <functional>

class QTextStream;

// The administration commands for the embedded PAYROLL file. Each command
// either completes or leaves the file as it was (one transaction, or a new file
// built aside and moved into place).
class PayrollAdmin
{
public:
    using Progress = std::function<void(const QString &)>;

    PayrollAdmin(QString databasePath, QString hostName, Progress progress = {});

    // A new file with the empty schema; fails when the file exists.
    DbStatus init();
    // A new file with the demo company; fails when the file exists.
    DbStatus demo();
    // Registers HOST as a terminal whose punches are saved as SAVEAS.
    DbStatus addTerminal(const QString &host, const QString &saveAs);
    // Adds or updates employees from UTF-8 CSV with a header row (see README); a column absent from
    // the header keeps the stored value. All or nothing: fails listing every bad row by line, unless
    // skipBadRows, which imports the good rows and reports the bad ones through the progress.
    // table: "tbpMaster", "tbcMaster" or "both".
    DbStatus importEmployees(const QString &csvPath, const QString &table, bool skipBadRows = false);
    // Registers one fingerprint per image for an employee of the masters; all or nothing.
    DbStatus enrollFingerprints(const QString &empNum, const QStringList &imageFiles);

private:
    DbStatus createAside(const std::function<DbStatus(class EmbeddedConnection &)> &fill);
    void report(const QString &message) const;

    QString m_path;
    QString m_hostName;
    Progress m_progress;
};

#pragma once

#include "DbStatus.h"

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
    // Adds or updates employees from CSV with a header row (see README); all or nothing.
    // table: "tbpMaster", "tbcMaster" or "both".
    DbStatus importEmployees(const QString &csvPath, const QString &table);
    // Registers one fingerprint per image for an employee of the masters; all or nothing.
    DbStatus enrollFingerprints(const QString &empNum, const QStringList &imageFiles);
    // The punch table as CSV with a header row, newest first.
    DbStatus writePunches(QTextStream &out, const QString &empNum);

private:
    DbStatus createAside(const std::function<DbStatus(class EmbeddedConnection &)> &fill);
    void report(const QString &message) const;

    QString m_path;
    QString m_hostName;
    Progress m_progress;
};

#pragma once

#include "database/DbStatus.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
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
    // The rows are checked (and their photos made) before anything is locked, and written in steps of
    // a short transaction each (see importStepRows), undone together when one fails.
    DbStatus importEmployees(const QString &csvPath, const QString &table, bool skipBadRows = false);
    // Rows written per step of an import: a step locks the file for well under the kiosks' busy
    // timeout (5 s) even on a slow computer.
    static constexpr int kImportStepRows = 25000;
    // The pause between steps, longer than the kiosks' busy handler sleeps between its tries.
    static constexpr int kImportStepPauseMs = 150;
    void setImportStepRows(int rows) { m_importStepRows = qMax(1, rows); }
    // Registers one fingerprint per image for an employee of the masters; all or nothing.
    DbStatus enrollFingerprints(const QString &empNum, const QStringList &imageFiles);

private:
    DbStatus createAside(const std::function<DbStatus(class EmbeddedConnection &)> &fill);
    void report(const QString &message) const;
    // Takes back the steps of an import written so far (temp.import_undo), in one transaction.
    static DbStatus undoImport(class EmbeddedConnection &connection, const QStringList &tables);

    QString m_path;
    QString m_hostName;
    Progress m_progress;
    int m_importStepRows = kImportStepRows;
};

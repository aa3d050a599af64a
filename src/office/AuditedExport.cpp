/*
 * Runs an export so that the file appears only after its audit entry exists. The data goes first
 * into an ExportFile held aside, then the period is locked if asked, then the entry is written
 * with the lock's number, and the commit comes last. A step that fails before the commit cancels
 * the file and reports its own reason.
 */
#include "office/AuditedExport.h"

#include "office/ExportFile.h"

#include <QFileInfo>
#include <QJsonObject>

namespace AuditedExport {

namespace {

// An absolute path keeps the entry meaningful whatever folder the program was started in.
QString fileName(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("(standard output)") : QFileInfo(path).absoluteFilePath();
}

} // namespace

DbStatus record(PayrollAdministration &admin, const Request &request, qint64 lockId)
{
    const PunchFilter &f = request.filter;
    QJsonObject after{{QStringLiteral("from"), f.from.toString(Qt::ISODate)},
                      {QStringLiteral("to"), f.to.toString(Qt::ISODate)},
                      {QStringLiteral("file"), fileName(request.path)}};
    // Blank filters are left out rather than recorded as empty text.
    if (!f.empNum.trimmed().isEmpty())
        after.insert(QStringLiteral("employee"), f.empNum.trimmed());
    if (!f.departmentCode.trimmed().isEmpty())
        after.insert(QStringLiteral("department"), f.departmentCode.trimmed());
    // Zero means no lock was made; lock 12 is recorded as "period 12".
    if (lockId > 0)
        after.insert(QStringLiteral("locked"), QStringLiteral("period %1").arg(lockId));
    const DbStatus written = admin.recordAudit(QStringLiteral("export"), request.what, f.empNum, {}, after);
    if (!written.ok())
        return DbStatus::failure(
            QStringLiteral("The export was not recorded in the audit trail, so no file was kept: %1")
                .arg(written.description()));
    return written;
}

DbStatus toFile(PayrollAdministration &admin, const Request &request,
                const std::function<DbStatus(QIODevice &)> &write)
{
    ExportFile file(request.path);
    const DbStatus opened = file.open();
    if (!opened.ok())
        return opened;
    const DbStatus written = write(*file.device());
    if (!written.ok()) {
        file.cancel();
        return written;
    }
    // The lock comes only once the data is written, so a failed write locks nothing.
    qint64 lockId = 0;
    if (request.lockPeriod) {
        const auto locked = admin.lockPeriod(request.filter.from, request.filter.to,
                                             QStringLiteral("exported to %1").arg(QFileInfo(request.path).fileName()));
        if (!locked.ok()) {
            file.cancel();
            return DbStatus::failure(QStringLiteral("Nothing was exported: the period could not be locked. %1")
                                         .arg(locked.status.description()));
        }
        lockId = locked.value;
    }
    const DbStatus recorded = record(admin, request, lockId);
    if (!recorded.ok()) {
        file.cancel();
        return recorded;
    }
    return file.commit();
}

} // namespace AuditedExport

// The registered fingers sealed at rest: which keys the database's rows use (tbcTemplateKey,
// schema step 005), sealing on the way in, and sealing the rows already stored in batches.
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"
#include "privacy/TemplateProtection.h"

#include <QSet>

namespace {

QString keyText(quint32 keyId)
{
    return QStringLiteral("%1").arg(keyId, 8, 16, QLatin1Char('0'));
}

} // namespace

void SqlPayrollAdministration::setTemplateProtection(std::shared_ptr<const TemplateProtection> protection)
{
    m_protection = std::move(protection);
}

DbResult<QList<quint32>> SqlPayrollAdministration::templateKeyIds()
{
    const DbResult<DbRecordSet> rows = m_session.query(QStringLiteral("SELECT KeyId FROM tbcTemplateKey ORDER BY KeyId"), {});
    if (!rows.ok())
        return DbResult<QList<quint32>>::failure(rows.status.description());
    QList<quint32> ids;
    for (int row = 0; row < rows.value.rowCount(); ++row)
        ids << quint32(rows.value.value(row, 0).toLongLong());
    return {ids, DbStatus::success()};
}

DbResult<QList<QByteArray>> SqlPayrollAdministration::sealedForStoring(const QString &empNum, int finger,
                                                                        const QList<QByteArray> &records)
{
    using Result = DbResult<QList<QByteArray>>;
    const DbResult<QList<quint32>> inUse = templateKeyIds();
    if (!inUse.ok())
        return Result::failure(inUse.status.description());
    if (!m_protection || !m_protection->canSeal()) {
        if (!inUse.value.isEmpty())
            return Result::failure(QStringLiteral("The registered fingers of this database are encrypted: name the "
                                                  "template key (TemplateKeyFile) to register a finger."));
        return {records, DbStatus::success()};
    }
    const quint32 keyId = m_protection->sealingKeyId();
    if (!inUse.value.contains(keyId)) {
        const DbStatus added =
            m_session.query(QStringLiteral("INSERT INTO tbcTemplateKey (KeyId) VALUES (?)"), {qint64(keyId)}).status;
        if (!added.ok())
            return Result::failure(added.description());
    }
    QList<QByteArray> sealed;
    for (const QByteArray &record : records)
        sealed << m_protection->seal(empNum, finger, record);
    return {sealed, DbStatus::success()};
}

DbResult<int> SqlPayrollAdministration::sealTemplates(int batch, int maxBatches, int *damaged)
{
    using Result = DbResult<int>;
    if (!m_protection || !m_protection->canSeal() || batch <= 0)
        return Result::failure(QStringLiteral("No template key to seal with."));
    if (damaged)
        *damaged = 0;
    const quint32 keyId = m_protection->sealingKeyId();
    const DbResult<DbRecordSet> rows =
        m_session.query(QStringLiteral("SELECT id, empnum, FingerIndex, FingerPrint FROM tbcFingerPrint ORDER BY id"), {});
    if (!rows.ok())
        return Result::failure(rows.status.description());

    // The rows to seal: plain, or sealed under another key that opens them.
    struct Row
    {
        qint64 id;
        QString empNum;
        int finger;
        QByteArray stored;
    };
    QList<Row> due;
    QSet<quint32> keysLeft{keyId};
    for (int row = 0; row < rows.value.rowCount(); ++row) {
        Row r{rows.value.value(row, 0).toLongLong(), rows.value.value(row, 1).toString().trimmed(),
              rows.value.value(row, 2).toInt(), rows.value.value(row, 3).toByteArray()};
        if (TemplateProtection::isSealed(r.stored) && TemplateProtection::keyIdOf(r.stored) == keyId)
            continue;
        const TemplateProtection::Opening opened = m_protection->open(r.empNum, r.finger, r.stored);
        if (!opened.usable()) {
            keysLeft.insert(opened.keyId);
            if (damaged)
                ++*damaged;
            continue;
        }
        due << r;
    }

    // One transaction a batch: an interrupted run leaves every row readable with the keys given,
    // and the next run goes on where it stopped.
    int sealed = 0;
    int batches = 0;
    for (qsizetype start = 0; start < due.size(); start += batch) {
        if (maxBatches >= 0 && batches++ >= maxBatches)
            return {sealed, DbStatus::success()};
        const QList<Row> part = due.mid(start, batch);
        const DbStatus status = m_session.inTransaction([&]() -> DbStatus {
            const DbResult<QList<quint32>> inUse = templateKeyIds();
            if (!inUse.ok())
                return inUse.status;
            if (!inUse.value.contains(keyId)) {
                const DbStatus added =
                    m_session.query(QStringLiteral("INSERT INTO tbcTemplateKey (KeyId) VALUES (?)"), {qint64(keyId)}).status;
                if (!added.ok())
                    return added;
            }
            for (const Row &r : part) {
                const TemplateProtection::Opening opened = m_protection->open(r.empNum, r.finger, r.stored);
                // Only the row as it was read: one changed since is left for the next run.
                const DbStatus updated =
                    m_session
                        .query(QStringLiteral("UPDATE tbcFingerPrint SET FingerPrint = ? WHERE id = ? AND FingerPrint = ?"),
                               {m_protection->seal(r.empNum, r.finger, opened.record), r.id, r.stored})
                        .status;
                if (!updated.ok())
                    return updated;
            }
            // The audit trail keeps how many and under which key, never the templates.
            return writeAudit(QStringLiteral("fingers seal"), QStringLiteral("key %1").arg(keyText(keyId)), {}, {},
                              {{QStringLiteral("key"), keyText(keyId)}, {QStringLiteral("rows"), int(part.size())}});
        });
        if (!status.ok())
            return Result::failure(status.description());
        sealed += int(part.size());
    }

    // Keys no row uses any longer are forgotten, so that a program need not be given them.
    const DbResult<QList<quint32>> inUse = templateKeyIds();
    if (!inUse.ok())
        return Result::failure(inUse.status.description());
    for (const quint32 id : inUse.value) {
        if (keysLeft.contains(id))
            continue;
        const DbStatus removed =
            m_session.query(QStringLiteral("DELETE FROM tbcTemplateKey WHERE KeyId = ?"), {qint64(id)}).status;
        if (!removed.ok())
            return Result::failure(removed.description());
    }
    return {sealed, DbStatus::success()};
}

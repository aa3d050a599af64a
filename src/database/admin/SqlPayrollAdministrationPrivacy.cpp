// The registered fingers sealed at rest: which keys the database's rows use (tbcTemplateKey,
// schema step 005), sealing on the way in, and sealing the rows already stored in batches.
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"
#include "database/admin/AdminSqlValues.h"
#include "privacy/TemplateProtection.h"

#include <QSet>

namespace {

// Keeps registered fingers encrypted in the database and decides when they must go. tbcTemplateKey
// lists the ids of the keys the rows of tbcFingerPrint were sealed under; a program without a
// sealing key may store plain templates only while that list is empty. Rows stored earlier are
// resealed in batches, after which unused key ids are dropped. The second half records and
// withdraws consent, and finds and deletes fingers past their retention. Resealing, consent
// changes and deletions write their audit entry in the transaction that changes the rows.
const QString kConsentSetting = QStringLiteral("FingerConsent");

// Eight lower-case hex digits padded with zeros, so key ids have one width in the audit trail: 255
// becomes 000000ff.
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
    // Read through toLongLong because a quint32 can exceed a signed 32-bit integer: toInt would
    // fail on an id of 4000000000.
    for (int row = 0; row < rows.value.rowCount(); ++row)
        ids << quint32(rows.value.value(row, 0).toLongLong());
    return {ids, DbStatus::success()};
}

// Returns one entry per record, in the same order, for the caller to store. It starts no
// transaction, though it may add a key id; to keep that id and the fingers together, the caller
// has to run both in one.
DbResult<QList<QByteArray>> SqlPayrollAdministration::sealedForStoring(const QString &empNum, int finger,
                                                                        const QList<QByteArray> &records)
{
    using Result = DbResult<QList<QByteArray>>;
    const DbResult<QList<quint32>> inUse = templateKeyIds();
    if (!inUse.ok())
        return Result::failure(inUse.status.description());
    // Without a sealing key the outcome depends on the database. An empty key list lets the
    // records go back plain; one listed id is enough to refuse, otherwise plain templates would
    // join a database whose fingers are encrypted.
    if (!m_protection || !m_protection->canSeal()) {
        if (!inUse.value.isEmpty())
            return Result::failure(QStringLiteral("The registered fingers of this database are encrypted: name the "
                                                  "template key (TemplateKeyFile) to register a finger."));
        return {records, DbStatus::success()};
    }
    const quint32 keyId = m_protection->sealingKeyId();
    // The id is listed before the first record is sealed, so that from then on a program without
    // the key is refused above instead of storing plain.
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

// Works in two passes: the first collects the rows due, the second reseals them batch by batch. A
// negative maxBatches sets no limit. With 250 rows due, a batch of 100 and maxBatches 2, the third
// round returns 200 and skips the key cleanup; with 3, the rounds start at 0, 100 and 200 and the
// cleanup follows.
DbResult<int> SqlPayrollAdministration::sealTemplates(int batch, int maxBatches, int *damaged)
{
    using Result = DbResult<int>;
    // A batch of 0 is refused too, since start += batch would never advance.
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
    // Ids that must stay in tbcTemplateKey. The sealing key is there from the start, so the
    // cleanup keeps it even when no row was due; the key of a row that cannot be opened joins it
    // below, because that row still depends on it.
    QSet<quint32> keysLeft{keyId};
    for (int row = 0; row < rows.value.rowCount(); ++row) {
        Row r{rows.value.value(row, 0).toLongLong(), rows.value.value(row, 1).toString().trimmed(),
              rows.value.value(row, 2).toInt(), rows.value.value(row, 3).toByteArray()};
        // Rows already under the current key are passed by without being opened, which lets an
        // interrupted run resume. Damage in them is not looked for and does not show in the
        // damaged count.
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
        // The test stands before the work, so maxBatches 0 with rows due changes nothing.
        // Returning here leaves the old key ids listed, as rows under them may remain.
        if (maxBatches >= 0 && batches++ >= maxBatches)
            return {sealed, DbStatus::success()};
        const QList<Row> part = due.mid(start, batch);
        const DbStatus status = m_session.inTransaction([&]() -> DbStatus {
            // The key list is read again in each batch, inside the transaction: the first batch
            // adds the id together with its sealed rows, and if that batch is undone the id goes
            // with them.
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
        // Counted only after the transaction succeeded. If a later batch fails, the caller gets
        // the failure without a count, yet the earlier batches stay sealed.
        sealed += int(part.size());
    }

    // Keys no row uses any longer are forgotten, so that a program need not be given them.
    const DbResult<QList<quint32>> inUse = templateKeyIds();
    if (!inUse.ok())
        return Result::failure(inUse.status.description());
    // With ids 1, 2 and 3 listed, 3 as the sealing key and an unreadable row under 2, keysLeft
    // holds 2 and 3, so only 1 is deleted.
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

// A withdrawn consent keeps its row and gets a time, so one in force is a row whose WithdrawnAt is
// NULL. An employee may have several, hence the test for more than 0.
DbResult<bool> SqlPayrollAdministration::hasConsent(const QString &empNum)
{
    const DbResult<DbRecordSet> rows = m_session.query(
        QStringLiteral("SELECT count(*) FROM tbcFingerConsent WHERE empnum = ? AND WithdrawnAt IS NULL"), {empNum.trimmed()});
    if (!rows.ok())
        return DbResult<bool>::failure(rows.status.description());
    return {rows.value.value(0, 0).toInt() > 0, DbStatus::success()};
}

// Adds a row on each call without looking for a consent already in force, so a newer notice
// version can stand beside an older one. The id is handed out only if the audit entry was written
// too.
DbResult<qint64> SqlPayrollAdministration::recordConsent(const QString &empNum, const QString &noticeVersion)
{
    if (noticeVersion.trimmed().isEmpty())
        return DbResult<qint64>::failure(QStringLiteral("A consent needs the version of the notice it was given under."));
    qint64 id = 0;
    const DbStatus status = m_session.inTransaction([&]() -> DbStatus {
        const DbStatus known = checkEmployeeKnown(empNum.trimmed());
        if (!known.ok())
            return known;
        const DbResult<qint64> saved = insertReturningId(
            QStringLiteral("tbcFingerConsent"),
            {QStringLiteral("empnum"), QStringLiteral("NoticeVersion"), QStringLiteral("RecordedOn")},
            {QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")},
            {empNum.trimmed(), noticeVersion.trimmed(), m_computer}, QStringLiteral("RecordedBy"));
        if (!saved.ok())
            return saved.status;
        id = saved.value;
        return writeAudit(QStringLiteral("consent record"), QStringLiteral("consent %1").arg(id), empNum.trimmed(), {},
                          {{QStringLiteral("notice"), noticeVersion.trimmed()}});
    });
    if (!status.ok())
        return DbResult<qint64>::failure(status.description());
    return {id, DbStatus::success()};
}

// Ends the consents in force and deletes the employee's fingers in one transaction, so a failed
// step cannot leave fingers behind a withdrawn consent. Returns the number of fingers deleted,
// which may be 0.
DbResult<int> SqlPayrollAdministration::withdrawConsent(const QString &empNum)
{
    const QString number = empNum.trimmed();
    // The clock call is part of the SQL text because a bound parameter would be taken as plain
    // text and not evaluated. The default is SQLite's form.
    QString now = QStringLiteral("datetime('now', 'localtime')");
    if (m_kind == DatabaseSettings::Kind::PostgreSql)
        now = QStringLiteral("LOCALTIMESTAMP(0)");
    else if (m_kind == DatabaseSettings::Kind::SqlServer)
        now = QStringLiteral("SYSDATETIME()");
    int removed = 0;
    const DbStatus status = m_session.inTransaction([&]() -> DbStatus {
        const DbResult<bool> consented = hasConsent(number);
        if (!consented.ok())
            return consented.status;
        if (!consented.value)
            return DbStatus::failure(QStringLiteral("Employee %1 has no consent in force to withdraw.").arg(number));
        const DbResult<QString> who = currentUser();
        if (!who.ok())
            return who.status;
        const DbStatus withdrawn =
            m_session
                .query(QStringLiteral("UPDATE tbcFingerConsent SET WithdrawnAt = %1, WithdrawnBy = ? "
                                      "WHERE empnum = ? AND WithdrawnAt IS NULL")
                           .arg(now),
                       {who.value, number})
                .status;
        if (!withdrawn.ok())
            return withdrawn;
        const DbResult<DbRecordSet> counted =
            m_session.query(QStringLiteral("SELECT count(*) FROM tbcFingerPrint WHERE empnum = ?"), {number});
        if (!counted.ok())
            return counted.status;
        removed = counted.value.value(0, 0).toInt();
        const DbStatus deleted =
            m_session.query(QStringLiteral("DELETE FROM tbcFingerPrint WHERE empnum = ?"), {number}).status;
        if (!deleted.ok())
            return deleted;
        // What went and why, never the templates.
        return writeAudit(QStringLiteral("consent withdraw"), number, number, {{QStringLiteral("impressions"), removed}},
                          {{QStringLiteral("impressions"), 0}, {QStringLiteral("reason"), QStringLiteral("consent withdrawn")}});
    });
    if (!status.ok())
        return DbResult<int>::failure(status.description());
    return {removed, DbStatus::success()};
}

DbResult<bool> SqlPayrollAdministration::fingerConsentRequired()
{
    const DbResult<DbRecordSet> rows =
        m_session.query(QStringLiteral("SELECT Value FROM tbcOfficeSetting WHERE Name = ?"), {kConsentSetting});
    if (!rows.ok())
        return DbResult<bool>::failure(rows.status.description());
    return {rows.value.value(0, 0).toString().trimmed() == QLatin1String("on"), DbStatus::success()};
}

DbStatus SqlPayrollAdministration::setFingerConsentRequired(bool required)
{
    const QString value = required ? QStringLiteral("on") : QStringLiteral("off");
    return m_session.inTransaction([&]() -> DbStatus {
        const DbResult<bool> before = fingerConsentRequired();
        if (!before.ok())
            return before.status;
        const DbStatus written = m_session
                                     .query(QStringLiteral("UPDATE tbcOfficeSetting SET Value = ? WHERE Name = ?"),
                                            {value, kConsentSetting})
                                     .status;
        if (!written.ok())
            return written;
        return writeAudit(QStringLiteral("setting change"), kConsentSetting, QString(),
                          {{QStringLiteral("value"), before.value ? QStringLiteral("on") : QStringLiteral("off")}},
                          {{QStringLiteral("value"), value}});
    });
}

DbResult<int> SqlPayrollAdministration::fingerRetentionDays()
{
    const DbResult<DbRecordSet> rows = m_session.query(
        QStringLiteral("SELECT Value FROM tbcOfficeSetting WHERE Name = ?"), {QStringLiteral("FingerRetentionDays")});
    if (!rows.ok())
        return DbResult<int>::failure(rows.status.description());
    bool ok = false;
    // A value that is not a number, or not above 0, falls back to 1095: " 30 " gives 30, while
    // "0", "-5" and "abc" each give 1095.
    const int days = rows.value.value(0, 0).toString().trimmed().toInt(&ok);
    return {ok && days > 0 ? days : 1095, DbStatus::success()};
}

DbResult<QList<SqlPayrollAdministration::RetentionDue>> SqlPayrollAdministration::fingersDueForDeletion(int days,
                                                                                                     const QDateTime &now)
{
    using Result = DbResult<QList<RetentionDue>>;
    if (days <= 0)
        return Result::failure(QStringLiteral("The retention must be a number of days above 0."));
    // The same placeholder lands in two spots, the punch subquery and the registration sum, which
    // is why the cutoff is bound twice. Both compare with >=, so a time exactly at the cutoff
    // still counts as recent.
    const QString cutoff = timeParameter();
    // Per employee with fingers: still in a master, the last punch, the last registration.
    const DbResult<DbRecordSet> rows = m_session.query(
        QStringLiteral("SELECT f.empnum, count(*), "
                       "(SELECT count(*) FROM tbpMaster p WHERE p.empnum = f.empnum) + "
                       "(SELECT count(*) FROM tbcMaster c WHERE c.empnum = f.empnum), "
                       "(SELECT count(*) FROM tbcHandPunch h WHERE h.empnum = f.empnum AND h.TransDate >= %1), "
                       "(SELECT count(*) FROM tbcHandPunch h WHERE h.empnum = f.empnum), "
                       "sum(CASE WHEN f.RegisteredAt IS NULL OR f.RegisteredAt >= %1 THEN 1 ELSE 0 END) "
                       "FROM tbcFingerPrint f GROUP BY f.empnum ORDER BY f.empnum")
            .arg(cutoff),
        {AdminSqlValues::timeText(now.addDays(-days)), AdminSqlValues::timeText(now.addDays(-days))});
    if (!rows.ok())
        return Result::failure(rows.status.description());
    QList<RetentionDue> due;
    for (int row = 0; row < rows.value.rowCount(); ++row) {
        RetentionDue d{rows.value.value(row, 0).toString().trimmed(), rows.value.value(row, 1).toInt(), {}};
        const bool inMasters = rows.value.value(row, 2).toInt() > 0;
        const int recentPunches = rows.value.value(row, 3).toInt();
        const int punches = rows.value.value(row, 4).toInt();
        const int recentOrUndated = rows.value.value(row, 5).toInt();
        // Missing from both master tables is enough on its own. Otherwise an employee with punches
        // is judged by them: 40 in total and 0 recent is due. With none at all the registrations
        // decide, and one finger that is recent or has no date keeps the whole set.
        if (!inMasters)
            d.reason = QStringLiteral("employee removed");
        else if (punches > 0 ? recentPunches == 0 : recentOrUndated == 0)
            d.reason = QStringLiteral("no punch for %1 days").arg(days);
        else
            continue;
        due << d;
    }
    return {due, DbStatus::success()};
}

// Does not work out again whether the employee is due; the reason is only copied to the audit
// trail. Use it with fresh entries from fingersDueForDeletion.
DbResult<int> SqlPayrollAdministration::deleteDueFingers(const RetentionDue &due)
{
    int removed = 0;
    const DbStatus status = m_session.inTransaction([&]() -> DbStatus {
        const DbResult<DbRecordSet> counted =
            m_session.query(QStringLiteral("SELECT count(*) FROM tbcFingerPrint WHERE empnum = ?"), {due.empNum});
        if (!counted.ok())
            return counted.status;
        removed = counted.value.value(0, 0).toInt();
        const DbStatus deleted =
            m_session.query(QStringLiteral("DELETE FROM tbcFingerPrint WHERE empnum = ?"), {due.empNum}).status;
        // An employee with no fingers left ends here with the DELETE's success, so handling the
        // same entry twice adds no second audit entry.
        if (!deleted.ok() || removed == 0)
            return deleted;
        return writeAudit(QStringLiteral("finger retention"), due.empNum, due.empNum,
                          {{QStringLiteral("impressions"), removed}}, {{QStringLiteral("reason"), due.reason}});
    });
    if (!status.ok())
        return DbResult<int>::failure(status.description());
    return {removed, DbStatus::success()};
}

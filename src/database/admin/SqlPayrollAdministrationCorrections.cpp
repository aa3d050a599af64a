// Corrections of the punches and locked periods. The kiosk's punches in tbcHandPunch never
// change: a correction is a row of its own that adds a punch, voids one, replaces one or
// withdraws an earlier correction, and rows are only ever added. A correction is in effect when
// it needs no approval or has it, and no withdrawal in effect names it. Each change is one
// transaction with its audit entry.
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"
#include "database/admin/AdminSqlValues.h"
#include "database/admin/MissingRight.h"

#include <algorithm>

namespace {

using AdminSqlValues::dayOf;
using AdminSqlValues::dayText;
using AdminSqlValues::naiveTime;
using AdminSqlValues::textOf;
using AdminSqlValues::timeText;
using Kind = CorrectionRecord::Kind;

// Role names handed to MissingRight::explain for its message; no check here compares them with the
// login's rights, which the server enforces.
const QString kClerk = QStringLiteral("clerk");
const QString kSupervisor = QStringLiteral("supervisor");
// Names the tbcOfficeSetting row that switches approval on or off, and serves as the record key
// when that switch is audited.
const QString kApprovalSetting = QStringLiteral("CorrectionApproval");

// The correction under alias needs no approval or has it.
QString approved(const QString &alias)
{
    // The inner alias is built from the outer one, c giving a_c and w_c giving a_w_c, so the
    // condition can be nested in notWithdrawn without two subqueries sharing a name. Approval is
    // the mere presence of a row in tbcCorrectionApproval.
    return QStringLiteral("(%1.NeedsApproval = 0 OR EXISTS (SELECT 1 FROM tbcCorrectionApproval a_%1 "
                          "WHERE a_%1.CorrectionId = %1.id))")
        .arg(alias);
}

// No withdrawal in effect names the correction under alias.
QString notWithdrawn(const QString &alias)
{
    // For alias c the subquery uses w_c and, through approved, a_w_c. A withdrawal still awaiting
    // approval does not count, so the correction it names stays in effect until then. One level is
    // enough because withdrawCorrection refuses to withdraw a withdrawal.
    const QString w = QStringLiteral("w_") + alias;
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM tbcPunchCorrection %1 WHERE %1.WithdrawsId = %2.id AND %3)")
        .arg(w, alias, approved(w));
}

// Used when the effect on the punches is worked out. punchToVoid and checkNoPunchAt use
// notWithdrawn alone, so that corrections awaiting approval already block conflicting ones.
QString inEffect(const QString &alias)
{
    return approved(alias) + QStringLiteral(" AND ") + notWithdrawn(alias);
}

Kind kindFrom(const QString &text)
{
    const QString kind = text.trimmed();
    if (kind == QLatin1String("void"))
        return Kind::Void;
    if (kind == QLatin1String("replace"))
        return Kind::Replace;
    if (kind == QLatin1String("withdraw"))
        return Kind::Withdraw;
    // Other text, an empty one included, is read as an added punch.
    return Kind::Add;
}

// Called before a transaction is opened, so a bad reason costs no database work. The length is
// measured after trimming, which is also the form that gets stored: 400 characters with
// surrounding blanks pass, 401 do not.
DbStatus checkReason(const QString &reason)
{
    if (reason.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("A correction needs a reason; nothing was changed."));
    if (reason.trimmed().size() > 400)
        return DbStatus::failure(QStringLiteral("A reason is at most 400 characters; nothing was changed."));
    return DbStatus::success();
}

// Record fields use 0 for "no such row"; the column gets NULL instead, typed so that the driver
// knows what it binds.
QVariant nullId(qint64 id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant nullTime(const QDateTime &t)
{
    return t.isValid() ? QVariant(timeText(t)) : QVariant(QMetaType(QMetaType::QString));
}

// Whole minutes: a punch added by hand has no seconds of its own.
QDateTime toMinute(const QDateTime &t)
{
    // Takes the clock reading as it stands and labels it UTC without converting: 08:15:42 becomes
    // 08:15:00 whatever zone t carries.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()), Qt::UTC);
}

// Wording for the audit entry only; the table itself holds "1" for in and "3" for out, as
// saveCorrection writes it.
QString typeName(bool timeIn)
{
    return timeIn ? QStringLiteral("IN") : QStringLiteral("OUT");
}

// Builds the audit entry's values. Parts a correction lacks are left out rather than written as 0:
// beyond kind, employee and reason, a void shows punch and punchDate, an added punch transDate and
// transType, a replacement all four, a withdrawal the number it withdraws.
QJsonObject valuesOf(const CorrectionRecord &c)
{
    QJsonObject values{{QStringLiteral("kind"), correctionKindName(c.kind)},
                       {QStringLiteral("empnum"), c.empNum},
                       {QStringLiteral("reason"), c.reason.trimmed()}};
    if (c.punchId > 0) {
        values.insert(QStringLiteral("punch"), c.punchId);
        values.insert(QStringLiteral("punchDate"), timeText(c.punchDate));
    }
    if (c.transDate.isValid()) {
        values.insert(QStringLiteral("transDate"), timeText(c.transDate));
        values.insert(QStringLiteral("transType"), typeName(c.timeIn));
    }
    if (c.withdrawsId > 0)
        values.insert(QStringLiteral("withdraws"), c.withdrawsId);
    if (c.needsApproval)
        values.insert(QStringLiteral("needsApproval"), true);
    return values;
}

QString correctionKey(qint64 id)
{
    return QStringLiteral("correction %1").arg(id);
}

} // namespace

// The file keeps days as "yyyy-MM-dd" text, which sorts in date order, so a bare mark compares
// correctly; a server needs the bound text cast to a date. Each use of the result in a command
// takes one bound value.
QString SqlPayrollAdministration::dayParameter() const
{
    return m_kind == DatabaseSettings::Kind::Embedded ? QStringLiteral("?") : QStringLiteral("CAST(? AS date)");
}

// ---- Checks shared by the changes ----

DbStatus SqlPayrollAdministration::checkNotLocked(const QDate &day)
{
    // A correction may lack one of its two dates, for example a void has no TransDate; callers
    // pass both and the missing one must not block the change.
    if (!day.isValid())
        return DbStatus::success();
    const QString d = dayParameter();
    // Both ends belong to the period: with a lock from 2024-03-01 to 2024-03-31, the 31st is
    // refused and 2024-04-01 passes. An unlocked period stays in the table, so the NOT EXISTS is
    // what releases its days. The day is bound twice because the mark appears twice.
    const auto locked = m_session.query(
        QStringLiteral("SELECT l.id, l.FromDate, l.ToDate FROM tbcLockedPeriod l WHERE l.FromDate <= %1 "
                       "AND l.ToDate >= %1 AND NOT EXISTS (SELECT 1 FROM tbcPeriodUnlock u WHERE u.LockId = l.id)")
            .arg(d),
        {dayText(day), dayText(day)});
    if (!locked.ok())
        return locked.status;
    if (locked.value.isEmpty())
        return DbStatus::success();
    return DbStatus::failure(QStringLiteral("%1 lies in the locked period %2 (%3 to %4); nothing was changed.")
                                 .arg(dayText(day), textOf(locked.value.value(0, 0)),
                                      dayText(dayOf(locked.value.value(0, 1))), dayText(dayOf(locked.value.value(0, 2)))));
}

DbStatus SqlPayrollAdministration::checkEmployeeKnown(const QString &empNum)
{
    // Either master table is enough: the two counts are added, and only a sum of 0 means the
    // number is unknown.
    const auto known = m_session.query(QStringLiteral("SELECT (SELECT count(*) FROM tbpMaster WHERE empnum = ?) + "
                                                      "(SELECT count(*) FROM tbcMaster WHERE empnum = ?)"),
                                       {empNum, empNum});
    if (!known.ok())
        return known.status;
    if (known.value.value(0, 0).toInt() == 0)
        return DbStatus::failure(QStringLiteral("Employee %1 does not exist.").arg(empNum));
    return DbStatus::success();
}

// Looks for the employee's punches in the same minute, first the kiosk's and then those added by
// corrections. Pass the punch about to be replaced as voidedPunchId so that it does not collide
// with its own successor, or 0 when there is none.
DbStatus SqlPayrollAdministration::checkNoPunchAt(const QString &empNum, const QDateTime &at, qint64 voidedPunchId)
{
    // A voiding correction that is still awaiting approval counts as voiding here: approving
    // both must not leave two punches in one minute.
    const QString t = timeParameter();
    const QDateTime minute = toMinute(at);
    // Kiosk punches may carry seconds, so the test is a range rather than an equality: for
    // 08:15:42 it covers 08:15:00 up to but not including 08:16:00, and a punch at 08:15:07
    // collides.
    const auto raw = m_session.query(
        QStringLiteral("SELECT count(*) FROM tbcHandPunch p WHERE p.empnum = ? AND p.TransDate >= %1 "
                       "AND p.TransDate < %1 AND p.id <> ? AND NOT EXISTS (SELECT 1 FROM tbcPunchCorrection c "
                       "WHERE c.HandPunchId = p.id AND %2)")
            .arg(t, notWithdrawn(QStringLiteral("c"))),
        {empNum, timeText(minute), timeText(minute.addSecs(60)), voidedPunchId});
    if (!raw.ok())
        return raw.status;
    // Added punches that still await approval count too; otherwise two pending ones for the same
    // minute could both be approved later.
    const auto added = m_session.query(
        QStringLiteral("SELECT count(*) FROM tbcPunchCorrection c WHERE c.empnum = ? AND c.TransDate >= %1 "
                       "AND c.TransDate < %1 AND c.Kind IN ('add', 'replace') AND %2")
            .arg(t, notWithdrawn(QStringLiteral("c"))),
        {empNum, timeText(minute), timeText(minute.addSecs(60))});
    if (!added.ok())
        return added.status;
    if (raw.value.value(0, 0).toInt() + added.value.value(0, 0).toInt() > 0)
        return DbStatus::failure(QStringLiteral("Employee %1 has a punch at %2 already; nothing was changed.")
                                     .arg(empNum, minute.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    return DbStatus::success();
}

// Fetches a kiosk punch that a void or replacement may name. It fails when a correction not
// withdrawn names the punch already, even one awaiting approval, which keeps a punch from being
// voided twice. The caller should be in the transaction that stores the new correction.
DbResult<PunchRecord> SqlPayrollAdministration::punchToVoid(qint64 punchId)
{
    const auto found = m_session.query(
        QStringLiteral("SELECT id, empnum, TransDate, TransType FROM tbcHandPunch WHERE id = ?"), {punchId});
    if (!found.ok())
        return DbResult<PunchRecord>::failure(found.status.description());
    if (found.value.isEmpty())
        return DbResult<PunchRecord>::failure(QStringLiteral("There is no punch number %1.").arg(punchId));
    PunchRecord punch;
    punch.id = punchId;
    punch.empNum = textOf(found.value.value(0, 1)).trimmed();
    punch.transDate = naiveTime(found.value.value(0, 2));
    punch.transType = textOf(found.value.value(0, 3)).trimmed();
    const auto voided = m_session.query(
        QStringLiteral("SELECT min(c.id) FROM tbcPunchCorrection c WHERE c.HandPunchId = ? AND %1")
            .arg(notWithdrawn(QStringLiteral("c"))),
        {punchId});
    if (!voided.ok())
        return DbResult<PunchRecord>::failure(voided.status.description());
    // min gives one row even without a match; its NULL reads as 0, meaning that nothing voids the
    // punch.
    const qint64 by = voided.value.value(0, 0).toLongLong();
    if (by > 0)
        return DbResult<PunchRecord>::failure(
            QStringLiteral("Punch %1 is voided already (correction %2); nothing was changed.").arg(punchId).arg(by));
    return {punch, DbStatus::success()};
}

// Stores a correction that the caller has checked, then its audit entry, both in the caller's
// transaction. On failure the caller must return the status so that neither is kept.
DbResult<qint64> SqlPayrollAdministration::saveCorrection(const CorrectionRecord &given)
{
    const auto required = correctionApprovalRequired();
    if (!required.ok())
        return DbResult<qint64>::failure(required.status.description());
    CorrectionRecord c = given;
    // The setting in force now is copied into the row and overrides what the caller passed.
    // Changing the setting later therefore leaves existing corrections as they are.
    c.needsApproval = required.value;
    const QString t = timeParameter();
    // Columns, marks and values run in step. The two date columns take the dialect's time mark;
    // TransType is NULL unless there is a new punch time; CreatedBy is left to insertReturningId.
    const auto saved = insertReturningId(
        QStringLiteral("tbcPunchCorrection"),
        {QStringLiteral("Kind"), QStringLiteral("empnum"), QStringLiteral("HandPunchId"), QStringLiteral("PunchDate"),
         QStringLiteral("TransDate"), QStringLiteral("TransType"), QStringLiteral("WithdrawsId"),
         QStringLiteral("Reason"), QStringLiteral("NeedsApproval"), QStringLiteral("CreatedOn")},
        {QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), t, t, QStringLiteral("?"), QStringLiteral("?"),
         QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")},
        {correctionKindName(c.kind), c.empNum, nullId(c.punchId), nullTime(c.punchDate), nullTime(c.transDate),
         c.transDate.isValid() ? QVariant(c.timeIn ? QStringLiteral("1") : QStringLiteral("3"))
                               : QVariant(QMetaType(QMetaType::QString)),
         nullId(c.withdrawsId), c.reason.trimmed(), c.needsApproval ? 1 : 0, m_computer},
        QStringLiteral("CreatedBy"));
    if (!saved.ok())
        return DbResult<qint64>::failure(
            MissingRight::explain(saved.status, QStringLiteral("make corrections"), kClerk).description());
    const DbStatus audited = writeAudit(QStringLiteral("correction ") + correctionKindName(c.kind),
                                        correctionKey(saved.value), c.empNum, {}, valuesOf(c));
    if (!audited.ok())
        return DbResult<qint64>::failure(audited.description());
    return saved;
}

// ---- Corrections ----

DbResult<qint64> SqlPayrollAdministration::addPunch(const QString &empNum, const QDateTime &at, bool timeIn,
                                                    const QString &reason)
{
    const DbStatus reasonGiven = checkReason(reason);
    if (!reasonGiven.ok())
        return DbResult<qint64>::failure(reasonGiven.description());
    if (!at.isValid())
        return DbResult<qint64>::failure(QStringLiteral("The added punch needs a date and a time."));
    qint64 id = 0;
    // The checks run inside the transaction that inserts the row, and id is returned only when the
    // whole of it succeeded.
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const QString number = empNum.trimmed();
        // Both checks run while the list is built, left to right, and the first failure is the one
        // reported.
        for (const DbStatus &check : {checkEmployeeKnown(number), checkNotLocked(at.date())})
            if (!check.ok())
                return check;
        const DbStatus free = checkNoPunchAt(number, at, 0);
        if (!free.ok())
            return free;
        CorrectionRecord c;
        c.kind = Kind::Add;
        c.empNum = number;
        // Stored without seconds, matching the minute that checkNoPunchAt tested.
        c.transDate = toMinute(at);
        c.timeIn = timeIn;
        c.reason = reason;
        const auto saved = saveCorrection(c);
        id = saved.value;
        return saved.status;
    });
    if (!done.ok())
        return DbResult<qint64>::failure(
            MissingRight::explain(done, QStringLiteral("make corrections"), kClerk).description());
    return {id, DbStatus::success()};
}

DbResult<qint64> SqlPayrollAdministration::voidPunch(qint64 punchId, const QString &reason)
{
    const DbStatus reasonGiven = checkReason(reason);
    if (!reasonGiven.ok())
        return DbResult<qint64>::failure(reasonGiven.description());
    qint64 id = 0;
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto punch = punchToVoid(punchId);
        if (!punch.ok())
            return punch.status;
        const DbStatus open = checkNotLocked(punch.value.transDate.date());
        if (!open.ok())
            return open;
        CorrectionRecord c;
        c.kind = Kind::Void;
        c.empNum = punch.value.empNum;
        c.punchId = punchId;
        // Copied into the correction so that correctionsInEffect can find it by the day of the
        // voided punch without reading tbcHandPunch.
        c.punchDate = punch.value.transDate;
        c.reason = reason;
        const auto saved = saveCorrection(c);
        id = saved.value;
        return saved.status;
    });
    if (!done.ok())
        return DbResult<qint64>::failure(
            MissingRight::explain(done, QStringLiteral("make corrections"), kClerk).description());
    return {id, DbStatus::success()};
}

// One row both voids the old punch and adds the new one, so the two take effect, await approval or
// are withdrawn together.
DbResult<qint64> SqlPayrollAdministration::replacePunch(qint64 punchId, const QDateTime &at, bool timeIn,
                                                        const QString &reason)
{
    const DbStatus reasonGiven = checkReason(reason);
    if (!reasonGiven.ok())
        return DbResult<qint64>::failure(reasonGiven.description());
    if (!at.isValid())
        return DbResult<qint64>::failure(QStringLiteral("The replacing punch needs a date and a time."));
    qint64 id = 0;
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto punch = punchToVoid(punchId);
        if (!punch.ok())
            return punch.status;
        // Both days must be open: moving a punch from 2024-03-31 23:58 to 2024-04-01 00:02 is
        // refused while either month is locked.
        for (const DbStatus &check : {checkNotLocked(punch.value.transDate.date()), checkNotLocked(at.date())})
            if (!check.ok())
                return check;
        // Exempting the old punch allows a replacement within the same minute, such as one that
        // only turns IN into OUT.
        const DbStatus free = checkNoPunchAt(punch.value.empNum, at, punchId);
        if (!free.ok())
            return free;
        CorrectionRecord c;
        c.kind = Kind::Replace;
        c.empNum = punch.value.empNum;
        c.punchId = punchId;
        c.punchDate = punch.value.transDate;
        c.transDate = toMinute(at);
        c.timeIn = timeIn;
        c.reason = reason;
        const auto saved = saveCorrection(c);
        id = saved.value;
        return saved.status;
    });
    if (!done.ok())
        return DbResult<qint64>::failure(
            MissingRight::explain(done, QStringLiteral("make corrections"), kClerk).description());
    return {id, DbStatus::success()};
}

// Adds a row naming the correction instead of changing it. Withdrawing a void or replacement lets
// the kiosk's punch count again, and withdrawing an addition or replacement drops the added punch,
// in each case once the withdrawal needs no approval or has it.
DbResult<qint64> SqlPayrollAdministration::withdrawCorrection(qint64 correctionId, const QString &reason)
{
    const DbStatus reasonGiven = checkReason(reason);
    if (!reasonGiven.ok())
        return DbResult<qint64>::failure(reasonGiven.description());
    qint64 id = 0;
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto original = correction(correctionId);
        if (!original.ok())
            return original.status;
        // notWithdrawn does not look whether a withdrawal was itself withdrawn, so allowing that
        // would have no effect on the punches.
        if (original.value.kind == Kind::Withdraw)
            return DbStatus::failure(QStringLiteral("Correction %1 is a withdrawal: make a new correction instead.")
                                         .arg(correctionId));
        // No test of approval here: a withdrawal still pending also blocks a second one.
        const auto earlier = m_session.query(
            QStringLiteral("SELECT min(id) FROM tbcPunchCorrection WHERE WithdrawsId = ?"), {correctionId});
        if (!earlier.ok())
            return earlier.status;
        if (earlier.value.value(0, 0).toLongLong() > 0)
            return DbStatus::failure(QStringLiteral("Correction %1 is withdrawn already (correction %2).")
                                         .arg(correctionId)
                                         .arg(earlier.value.value(0, 0).toLongLong()));
        // Undoing a correction changes the same days as making it did, so each of them must still
        // be open.
        for (const DbStatus &check :
             {checkNotLocked(original.value.punchDate.date()), checkNotLocked(original.value.transDate.date())})
            if (!check.ok())
                return check;
        // punchId and both dates stay unset. punchToVoid counts any correction naming a punch,
        // whatever its kind, so a withdrawal carrying punchId would itself block the next change
        // of that punch.
        CorrectionRecord c;
        c.kind = Kind::Withdraw;
        c.empNum = original.value.empNum;
        c.withdrawsId = correctionId;
        c.reason = reason;
        const auto saved = saveCorrection(c);
        id = saved.value;
        return saved.status;
    });
    if (!done.ok())
        return DbResult<qint64>::failure(
            MissingRight::explain(done, QStringLiteral("make corrections"), kClerk).description());
    return {id, DbStatus::success()};
}

// Approves by inserting a row; the correction itself stays untouched. Refused for a correction
// that needs no approval, has one already or was made by the same user.
DbStatus SqlPayrollAdministration::approveCorrection(qint64 correctionId)
{
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto c = correction(correctionId);
        if (!c.ok())
            return c.status;
        if (!c.value.needsApproval)
            return DbStatus::failure(QStringLiteral("Correction %1 needs no approval.").arg(correctionId));
        if (!c.value.approvedBy.isEmpty())
            return DbStatus::failure(
                QStringLiteral("Correction %1 is approved already (by %2).").arg(correctionId).arg(c.value.approvedBy));
        const auto who = currentUser();
        if (!who.ok())
            return who.status;
        // Compared without regard to case, so that one login written in two ways still counts as
        // the same user.
        if (who.value.compare(c.value.createdBy, Qt::CaseInsensitive) == 0)
            return DbStatus::failure(QStringLiteral("Nobody approves their own correction: %1 made correction %2.")
                                         .arg(c.value.createdBy)
                                         .arg(correctionId));
        // A withdrawal holds no dates, so the days to test come from the correction it withdraws.
        CorrectionRecord dated = c.value;
        if (dated.kind == Kind::Withdraw) {
            const auto original = correction(dated.withdrawsId);
            if (!original.ok())
                return original.status;
            dated = original.value;
        }
        // Tested again although making the correction tested it, because the period may have been
        // locked while the correction waited.
        for (const DbStatus &check : {checkNotLocked(dated.punchDate.date()), checkNotLocked(dated.transDate.date())})
            if (!check.ok())
                return check;
        // The approval is identified by the correction it belongs to, so CorrectionId is asked
        // back instead of the default id.
        const auto approved = insertReturningId(
            QStringLiteral("tbcCorrectionApproval"), {QStringLiteral("CorrectionId"), QStringLiteral("ApprovedOn")},
            {QStringLiteral("?"), QStringLiteral("?")}, {correctionId, m_computer}, QStringLiteral("ApprovedBy"),
            QStringLiteral("CorrectionId"));
        if (!approved.ok())
            return MissingRight::explain(approved.status, QStringLiteral("approve corrections"), kSupervisor);
        return writeAudit(QStringLiteral("correction approve"), correctionKey(correctionId), c.value.empNum,
                          {{QStringLiteral("approved"), false}},
                          {{QStringLiteral("approved"), true}, {QStringLiteral("madeBy"), c.value.createdBy}});
    });
    // A refusal explained further in keeps its wording, so a failed audit entry still names the
    // clerk role rather than this one.
    return MissingRight::explain(done, QStringLiteral("approve corrections"), kSupervisor);
}

// Shared reader behind correction and listCorrections. condition is pasted into the command and
// may use c for the correction, a for its approval and o for the correction it withdraws; its
// marks are the only ones, so values must hold exactly theirs, in order.
DbResult<QList<CorrectionRecord>> SqlPayrollAdministration::correctionsWhere(const QString &condition,
                                                                             const QVariantList &values)
{
    // The subselect yields the withdrawal only when it needs no approval or has it, so
    // withdrawnById stays 0 while one is pending.
    const auto result = m_session.query(
        QStringLiteral("SELECT c.id, c.Kind, c.empnum, c.HandPunchId, c.PunchDate, c.TransDate, c.TransType, "
                       "c.WithdrawsId, c.Reason, c.NeedsApproval, c.CreatedBy, c.CreatedAt, c.CreatedOn, "
                       "a.ApprovedBy, a.ApprovedAt, a.ApprovedOn, "
                       "(SELECT min(w.id) FROM tbcPunchCorrection w WHERE w.WithdrawsId = c.id AND %1) "
                       "FROM tbcPunchCorrection c LEFT JOIN tbcCorrectionApproval a ON a.CorrectionId = c.id "
                       "LEFT JOIN tbcPunchCorrection o ON o.id = c.WithdrawsId WHERE %2 ORDER BY c.id")
            .arg(approved(QStringLiteral("w")), condition),
        values);
    if (!result.ok())
        return DbResult<QList<CorrectionRecord>>::failure(
            MissingRight::explain(result.status, QStringLiteral("read the corrections"), kClerk).description());
    QList<CorrectionRecord> corrections;
    // NULL columns turn into 0 for the numbers and an invalid time for the dates, which is what
    // the checks on a correction rely on.
    for (const QVariantList &row : result.value.rows()) {
        CorrectionRecord c;
        c.id = row.value(0).toLongLong();
        c.kind = kindFrom(textOf(row.value(1)));
        c.empNum = textOf(row.value(2)).trimmed();
        c.punchId = row.value(3).toLongLong();
        c.punchDate = naiveTime(row.value(4));
        c.transDate = naiveTime(row.value(5));
        c.timeIn = textOf(row.value(6)).trimmed() == QLatin1String("1");
        c.withdrawsId = row.value(7).toLongLong();
        c.reason = textOf(row.value(8));
        c.needsApproval = row.value(9).toInt() != 0;
        c.createdBy = textOf(row.value(10));
        c.createdAt = naiveTime(row.value(11));
        c.createdOn = textOf(row.value(12));
        c.approvedBy = textOf(row.value(13));
        c.approvedAt = naiveTime(row.value(14));
        c.approvedOn = textOf(row.value(15));
        c.withdrawnById = row.value(16).toLongLong();
        corrections << c;
    }
    return {corrections, DbStatus::success()};
}

DbResult<CorrectionRecord> SqlPayrollAdministration::correction(qint64 id)
{
    const auto found = correctionsWhere(QStringLiteral("c.id = ?"), {id});
    if (!found.ok())
        return DbResult<CorrectionRecord>::failure(found.status.description());
    if (found.value.isEmpty())
        return DbResult<CorrectionRecord>::failure(QStringLiteral("There is no correction number %1.").arg(id));
    return {found.value.first(), DbStatus::success()};
}

DbResult<QList<CorrectionRecord>> SqlPayrollAdministration::listCorrections(const CorrectionFilter &filter)
{
    if (filter.from.isValid() && filter.to.isValid() && filter.to < filter.from)
        return DbResult<QList<CorrectionRecord>>::failure(
            QStringLiteral("The period ends (%1) before it starts (%2).").arg(dayText(filter.to), dayText(filter.from)));
    QStringList conditions{QStringLiteral("1 = 1")};
    QVariantList values;
    if (filter.from.isValid() || filter.to.isValid()) {
        // A withdrawal is dated by the correction it withdraws.
        QStringList within;
        // Either date may bring a correction into the list: a replacement moving a punch from 31
        // March to 1 April is found under both months. For a withdrawal c's dates are NULL and
        // COALESCE takes those of o. With both ends given, values receives from, to, from, to,
        // matching the marks.
        for (const char *column : {"TransDate", "PunchDate"}) {
            const QString dated = QStringLiteral("COALESCE(c.%1, o.%1)").arg(QLatin1String(column));
            QStringList bounds{dated + QStringLiteral(" IS NOT NULL")};
            if (filter.from.isValid()) {
                bounds << dated + QStringLiteral(" >= ") + timeParameter();
                values << timeText(filter.from.startOfDay(Qt::UTC));
            }
            if (filter.to.isValid()) {
                bounds << dated + QStringLiteral(" < ") + timeParameter();
                values << timeText(filter.to.addDays(1).startOfDay(Qt::UTC));
            }
            within << QStringLiteral("(") + bounds.join(QLatin1String(" AND ")) + QStringLiteral(")");
        }
        conditions << QStringLiteral("(") + within.join(QLatin1String(" OR ")) + QStringLiteral(")");
    }
    if (!filter.empNum.trimmed().isEmpty()) {
        conditions << QStringLiteral("c.empnum = ?");
        values << filter.empNum.trimmed();
    }
    if (filter.pendingOnly)
        conditions << QStringLiteral("c.NeedsApproval <> 0 AND a.CorrectionId IS NULL");
    return correctionsWhere(conditions.join(QLatin1String(" AND ")), values);
}

// Works out what corrections do to the punches of the period, for one employee or for all when
// empNum is blank. Both ends of the filter are used without a test, so they must be valid days.
DbResult<SqlPayrollAdministration::CorrectionsInEffect>
SqlPayrollAdministration::correctionsInEffect(const PunchFilter &filter)
{
    const QString t = timeParameter();
    const QString start = timeText(filter.from.startOfDay(Qt::UTC));
    const QString end = timeText(filter.to.addDays(1).startOfDay(Qt::UTC));
    // A row qualifies by its new time or by the time of the punch it voids. A withdrawal needs no
    // row of its own in the result, since inEffect already drops what it withdraws. The four time
    // marks take start, end, start, end.
    QString command =
        QStringLiteral("SELECT c.id, c.Kind, c.empnum, c.HandPunchId, c.TransDate, c.TransType, c.Reason "
                       "FROM tbcPunchCorrection c WHERE c.Kind <> 'withdraw' AND ((c.TransDate >= %1 AND "
                       "c.TransDate < %1) OR (c.PunchDate >= %1 AND c.PunchDate < %1)) AND %2")
            .arg(t, inEffect(QStringLiteral("c")));
    QVariantList values{start, end, start, end};
    if (!filter.empNum.trimmed().isEmpty()) {
        command += QStringLiteral(" AND c.empnum = ?");
        values << filter.empNum.trimmed();
    }
    const auto result = m_session.query(command, values);
    if (!result.ok())
        return DbResult<CorrectionsInEffect>::failure(
            MissingRight::explain(result.status, QStringLiteral("read the corrections"), kClerk).description());
    CorrectionsInEffect effect;
    const QDateTime first = filter.from.startOfDay(Qt::UTC);
    const QDateTime last = filter.to.addDays(1).startOfDay(Qt::UTC);
    for (const QVariantList &row : result.value.rows()) {
        const Kind kind = kindFrom(textOf(row.value(1)));
        if (kind == Kind::Void || kind == Kind::Replace)
            effect.voided.insert(row.value(3).toLongLong());
        const QDateTime at = naiveTime(row.value(4));
        // The row may have qualified by the voided punch alone, so the new time is tested again:
        // for a replacement from 31 March to 1 April, a filter on March gets the voided id but no
        // added punch, and one on April gets both.
        if ((kind == Kind::Add || kind == Kind::Replace) && at >= first && at < last) {
            PunchTime punch;
            punch.empNum = textOf(row.value(2));
            punch.transDate = at;
            punch.timeIn = textOf(row.value(5)).trimmed() == QLatin1String("1");
            punch.correctionId = row.value(0).toLongLong();
            punch.correctionReason = textOf(row.value(6));
            effect.added << punch;
        }
    }
    // The query has no ORDER BY, so the order is made here; equal times fall back on the
    // correction's number to keep the result the same from run to run.
    std::sort(effect.added.begin(), effect.added.end(), [](const PunchTime &a, const PunchTime &b) {
        return a.transDate != b.transDate ? a.transDate < b.transDate : a.correctionId < b.correctionId;
    });
    return {effect, DbStatus::success()};
}

// ---- The approval setting ----

DbResult<bool> SqlPayrollAdministration::correctionApprovalRequired()
{
    const auto result =
        m_session.query(QStringLiteral("SELECT Value FROM tbcOfficeSetting WHERE Name = ?"), {kApprovalSetting});
    if (!result.ok())
        return DbResult<bool>::failure(result.status.description());
    // Only "on" switches approval on; other text counts as off.
    return {textOf(result.value.value(0, 0)).trimmed() == QLatin1String("on"), DbStatus::success()};
}

DbStatus SqlPayrollAdministration::setCorrectionApprovalRequired(bool required)
{
    const QString value = required ? QStringLiteral("on") : QStringLiteral("off");
    // The old value is read in the same transaction before the UPDATE overwrites it, because the
    // audit entry needs both.
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto before = correctionApprovalRequired();
        if (!before.ok())
            return before.status;
        const auto written = m_session.query(QStringLiteral("UPDATE tbcOfficeSetting SET Value = ? WHERE Name = ?"),
                                             {value, kApprovalSetting});
        if (!written.ok())
            return written.status;
        return writeAudit(QStringLiteral("setting change"), kApprovalSetting, QString(),
                          {{QStringLiteral("value"), before.value ? QStringLiteral("on") : QStringLiteral("off")}},
                          {{QStringLiteral("value"), value}});
    });
    return MissingRight::explain(done, QStringLiteral("change the office's settings"), kSupervisor);
}

// ---- Locked periods ----

DbResult<qint64> SqlPayrollAdministration::lockPeriod(const QDate &from, const QDate &to, const QString &reason)
{
    if (!from.isValid() || !to.isValid())
        return DbResult<qint64>::failure(QStringLiteral("The period needs a first and a last day."));
    if (to < from)
        return DbResult<qint64>::failure(
            QStringLiteral("The period ends (%1) before it starts (%2).").arg(dayText(to), dayText(from)));
    qint64 id = 0;
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const QString d = dayParameter();
        // Two periods overlap when each starts no later than the other ends, hence the last day is
        // bound first and the first day second. With March locked, 2024-03-31 to 2024-04-30 is
        // refused because the lock's last day is not before the new first day, while a period from
        // 2024-04-01 passes. Unlocked periods are ignored, so their days can be locked anew.
        const auto overlapping = m_session.query(
            QStringLiteral("SELECT l.id, l.FromDate, l.ToDate FROM tbcLockedPeriod l WHERE l.FromDate <= %1 "
                           "AND l.ToDate >= %1 AND NOT EXISTS (SELECT 1 FROM tbcPeriodUnlock u WHERE u.LockId = l.id)")
                .arg(d),
            {dayText(to), dayText(from)});
        if (!overlapping.ok())
            return overlapping.status;
        if (!overlapping.value.isEmpty())
            return DbStatus::failure(QStringLiteral("The period overlaps the locked period %1 (%2 to %3).")
                                         .arg(textOf(overlapping.value.value(0, 0)),
                                              dayText(dayOf(overlapping.value.value(0, 1))),
                                              dayText(dayOf(overlapping.value.value(0, 2)))));
        // The reason is optional here, unlike for unlocking, and a blank one is stored as NULL.
        const auto locked = insertReturningId(
            QStringLiteral("tbcLockedPeriod"),
            {QStringLiteral("FromDate"), QStringLiteral("ToDate"), QStringLiteral("Reason"), QStringLiteral("LockedOn")},
            {d, d, QStringLiteral("?"), QStringLiteral("?")},
            {dayText(from), dayText(to),
             reason.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(reason.trimmed()),
             m_computer},
            QStringLiteral("LockedBy"));
        if (!locked.ok())
            return MissingRight::explain(locked.status, QStringLiteral("lock periods"), kSupervisor);
        id = locked.value;
        return writeAudit(QStringLiteral("period lock"), QStringLiteral("period %1").arg(id), QString(), {},
                          {{QStringLiteral("from"), dayText(from)},
                           {QStringLiteral("to"), dayText(to)},
                           {QStringLiteral("reason"), reason.trimmed()}});
    });
    if (!done.ok())
        return DbResult<qint64>::failure(
            MissingRight::explain(done, QStringLiteral("lock periods"), kSupervisor).description());
    return {id, DbStatus::success()};
}

// Leaves the lock's row in place and adds one to tbcPeriodUnlock, whose presence checkNotLocked
// and lockPeriod test.
DbStatus SqlPayrollAdministration::unlockPeriod(qint64 lockId, const QString &reason)
{
    if (reason.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("Unlocking a period needs a reason; nothing was changed."));
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto found = m_session.query(
            QStringLiteral("SELECT l.FromDate, l.ToDate, u.LockId FROM tbcLockedPeriod l "
                           "LEFT JOIN tbcPeriodUnlock u ON u.LockId = l.id WHERE l.id = ?"),
            {lockId});
        if (!found.ok())
            return found.status;
        if (found.value.isEmpty())
            return DbStatus::failure(QStringLiteral("There is no locked period number %1.").arg(lockId));
        // The left join gives NULL for a period never unlocked; a value means an unlock row exists
        // already.
        if (!found.value.value(0, 2).isNull() && found.value.value(0, 2).isValid())
            return DbStatus::failure(QStringLiteral("Period %1 is unlocked already.").arg(lockId));
        const auto unlocked = insertReturningId(
            QStringLiteral("tbcPeriodUnlock"),
            {QStringLiteral("LockId"), QStringLiteral("Reason"), QStringLiteral("UnlockedOn")},
            {QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")}, {lockId, reason.trimmed(), m_computer},
            QStringLiteral("UnlockedBy"), QStringLiteral("LockId"));
        if (!unlocked.ok())
            return MissingRight::explain(unlocked.status, QStringLiteral("unlock periods"), kSupervisor);
        const QJsonObject period{{QStringLiteral("from"), dayText(dayOf(found.value.value(0, 0)))},
                                 {QStringLiteral("to"), dayText(dayOf(found.value.value(0, 1)))}};
        // Both sides repeat the period's days, so the entry can be read alone; they differ in
        // locked, and only the later one has the reason.
        QJsonObject before = period, after = period;
        before.insert(QStringLiteral("locked"), true);
        after.insert(QStringLiteral("locked"), false);
        after.insert(QStringLiteral("reason"), reason.trimmed());
        return writeAudit(QStringLiteral("period unlock"), QStringLiteral("period %1").arg(lockId), QString(), before,
                          after);
    });
    return MissingRight::explain(done, QStringLiteral("unlock periods"), kSupervisor);
}

DbResult<QList<LockedPeriodRecord>> SqlPayrollAdministration::listLockedPeriods()
{
    // The left join keeps periods still locked, whose unlocking fields then come out null or
    // invalid.
    const auto result = m_session.query(
        QStringLiteral("SELECT l.id, l.FromDate, l.ToDate, l.Reason, l.LockedBy, l.LockedAt, l.LockedOn, "
                       "u.UnlockedBy, u.UnlockedAt, u.UnlockedOn, u.Reason FROM tbcLockedPeriod l "
                       "LEFT JOIN tbcPeriodUnlock u ON u.LockId = l.id ORDER BY l.id"),
        {});
    if (!result.ok())
        return DbResult<QList<LockedPeriodRecord>>::failure(
            MissingRight::explain(result.status, QStringLiteral("read the locked periods"), kClerk).description());
    QList<LockedPeriodRecord> periods;
    for (const QVariantList &row : result.value.rows())
        periods << LockedPeriodRecord{row.value(0).toLongLong(), dayOf(row.value(1)),     dayOf(row.value(2)),
                                      textOf(row.value(3)),      textOf(row.value(4)),    naiveTime(row.value(5)),
                                      textOf(row.value(6)),      textOf(row.value(7)),    naiveTime(row.value(8)),
                                      textOf(row.value(9)),      textOf(row.value(10))};
    return {periods, DbStatus::success()};
}

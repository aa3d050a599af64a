/*
 * Runs the time-keeping operations as procedure calls or queries on the session the rule gives at
 * that moment. Saving a punch is the elaborate path: learnIdentity() settles whether the database
 * knows punch ids and keeps the answer in m_identity, then deliverWithId() or deliverWithoutId()
 * sends the punch and sorts a failure into refused or unanswered. That sorting rests on
 * reconnections(): a count that stays the same across the failed save and a question answered
 * after it means the same connection is still answering.
 */
#include "database/SqlTimeKeepingDatabase.h"

#include "database/DbSession.h"
#include "database/ReconnectingSession.h"
#include "logging/LogCategories.h"

#include <QDebug>

namespace {
const QString kNoConnection = QStringLiteral("The database connection is not open.");
const QString kSave = QStringLiteral("proc_TIMEKEEPING_SaveHandPunch");
const QString kSaveWithId = QStringLiteral("proc_TIMEKEEPING_SaveHandPunchWithId");
const QString kIdStored = QStringLiteral("proc_TIMEKEEPING_HandPunchIdStored");
// An id no kiosk makes (the nil UUID): asking for it tells whether the procedures are there.
const QString kProbeId = QStringLiteral("00000000-0000-0000-0000-000000000000");
} // namespace

SqlTimeKeepingDatabase::SqlTimeKeepingDatabase(ConnectionRule rule) : m_rule(std::move(rule)) {}

// Asks the rule anew at each access, so the pointer must not be kept between operations. A
// ReconnectingSession always reports itself open, so there a broken connection shows up as the
// failure of the call itself, not as null here.
DbSession *SqlTimeKeepingDatabase::connection() const
{
    DbSession *connection = m_rule.connection();
    return connection && connection->isOpen() ? connection : nullptr;
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::call(const QString &procedure, const QStringList &arguments)
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    return db->callProcedure(procedure, arguments);
}

DbStatus SqlTimeKeepingDatabase::execute(const QString &procedure, const QStringList &arguments)
{
    DbSession *db = connection();
    if (!db)
        return DbStatus::failure(kNoConnection);
    return db->executeProcedure(procedure, arguments);
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::callAsThisComputer(const QString &procedure, const QStringList &arguments,
                                                                 bool readRows)
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    return db->callAsThisComputer(procedure, arguments, readRows);
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::searchComputerName()
{
    return callAsThisComputer(QStringLiteral("proc_TIMEKEEPING_Search_ComputerName"), {}, true);
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::serverDateTime()
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    return db->query(db->serverTimeQuery(), {});
}

bool SqlTimeKeepingDatabase::serverClockIsLocal() const
{
    DbSession *db = connection();
    // Without a connection the clock counts as not local.
    return db && db->serverClockIsLocal();
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::getEmployeeLogs2(const QString &empNum, const QString &fromDate,
                                                               const QString &toDate)
{
    // The procedure takes its seven arguments by position: the employee number first, the dates
    // fifth and sixth, blank text in the other four places.
    return call(QStringLiteral("proc_TIMEKEEPING_GetEmployeeLogs2"),
                {empNum, QString(""), QString(""), QString(""), fromDate, toDate, QString("")});
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::lookupEmployee(EmployeeTable table, EmployeeKey key,
                                                             const QString &empNum)
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    // Table and column come from fixed names; the number is bound.
    const QString tableName = table == EmployeeTable::tbpMaster ? QStringLiteral("tbpMaster")
                                                                 : QStringLiteral("tbcMaster");
    const QString keyColumn = key == EmployeeKey::empnum ? QStringLiteral("empnum") : QStringLiteral("MachineNum");
    // For tbpMaster and MachineNum this reads FROM tbpMaster A and ends in WHERE A.MachineNum = ?.
    // The outer join keeps an employee whose department code matches no department; COALESCE then
    // gives "" instead of NULL.
    const QString text = QStringLiteral("SELECT A.*, COALESCE(B.Description, '') AS Department FROM %1 A "
                                        "LEFT OUTER JOIN tbcDepartment B ON A.DepartmentCode = B.Code "
                                        "WHERE A.%2 = ?")
                             .arg(tableName, keyColumn);
    return db->query(text, {empNum});
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::getEmployeeLastHandPunch(const QString &empNum)
{
    return call(QStringLiteral("proc_TIMEKEEPING_GetEmployeeLastHandPunch"), {empNum});
}

// The base class's deliverHandPunch() calls saveHandPunch(), and here the call goes the other way.
// Both must stay overridden together, or the two would call each other without end.
DbStatus SqlTimeKeepingDatabase::saveHandPunch(const HandPunch &punch)
{
    return deliverHandPunch(punch).status;
}

PunchDelivery SqlTimeKeepingDatabase::deliverHandPunch(const HandPunch &punch)
{
    using Outcome = PunchDelivery::Outcome;
    if (!punch.punchId.isEmpty() && m_identity == Identity::Unknown) {
        const DbStatus learnt = learnIdentity();
        if (!learnt.ok())
            return {Outcome::NoAnswer, learnt}; // nothing was sent
    }
    // Both cases use the older procedure, which takes no id: a punch that carries none, and a
    // database that cannot store one.
    if (punch.punchId.isEmpty() || m_identity == Identity::Missing)
        return deliverWithoutId(punch);
    return deliverWithId(punch);
}

// Sends once only: without an id nobody can ask whether the punch was stored, so a second sending
// could store it twice.
PunchDelivery SqlTimeKeepingDatabase::deliverWithoutId(const HandPunch &punch)
{
    using Outcome = PunchDelivery::Outcome;
    const int reconnectionsBefore = reconnections();
    const DbStatus sent =
        execute(kSave, {punch.empNum, punch.dateTime, punch.transType, punch.controlCode, punch.terminal});
    if (sent.ok())
        return {Outcome::Saved, sent};
    // The question must come before the count is read, because asking may itself open a fresh
    // session. If the count was 4 and the question raises it to 5, the save broke with the old
    // connection and the outcome is NoAnswer, even though the database answers now.
    const bool answering = serverDateTime().ok() && reconnections() == reconnectionsBefore;
    return {answering ? Outcome::Refused : Outcome::NoAnswer, sent};
}

DbStatus SqlTimeKeepingDatabase::learnIdentity()
{
    const DbResult<bool> probe = handPunchStored(kProbeId);
    // Either answer, stored or not, proves that the procedure exists; only a failed call leaves
    // the matter open.
    if (probe.ok()) {
        m_identity = Identity::Present;
        return DbStatus::success();
    }
    // The procedure failed: either it is missing, or the connection is. Only a database that
    // answers something else on the same connection is taken to lack it.
    const int reconnectionsBefore = reconnections();
    const DbResult<DbRecordSet> answer = serverDateTime();
    // The identity stays Unknown here, so the next punch with an id probes again.
    if (!answer.ok() || reconnections() != reconnectionsBefore)
        return probe.status;
    // Kept as long as this object lives: nothing sets it back to Unknown, so procedures added to
    // the database later are noticed only by a new object.
    m_identity = Identity::Missing;
    qCWarning(lcDatabase).noquote()
        << "The database has no punch identity (schema step 002 is missing): punches are saved without their id,"
           " and a save whose answer is lost cannot be resolved. Bring the database up to date. The database said:"
        << probe.status.description();
    return DbStatus::success();
}

// Sends the punch and, on failure, asks by its id whether it was stored before deciding what the
// failure meant. Example: the count is 2, the connection breaks during the save, and the question
// opens a fresh session, making it 3. If the punch is stored, the outcome is Saved; if not, 3
// differs from 2 and the punch is sent once more with the same id.
PunchDelivery SqlTimeKeepingDatabase::deliverWithId(const HandPunch &punch)
{
    using Outcome = PunchDelivery::Outcome;
    const QStringList arguments{punch.empNum,   punch.dateTime, punch.transType,   punch.controlCode,
                                punch.terminal, punch.punchId,  punch.clockReview, punch.clockOffset};
    int reconnectionsBefore = reconnections();
    const DbStatus sent = execute(kSaveWithId, arguments);
    if (sent.ok())
        return {Outcome::Saved, sent};
    // Whether the save was stored is unknown when the connection broke after sending; the question
    // goes on a fresh connection when the old one is gone.
    const DbResult<bool> stored = handPunchStored(punch.punchId);
    // With the outcome unknown, nothing is sent again here. NoAnswer leaves that to the caller,
    // who must keep the same id.
    if (!stored.ok()) {
        qCWarning(lcDatabase).noquote() << "Whether punch" << punch.punchId
                                        << "was stored is unknown: the question failed too:"
                                        << stored.status.description();
        return {Outcome::NoAnswer, sent};
    }
    if (stored.value) {
        qCInfo(lcDatabase).noquote() << "The answer to the save of punch" << punch.punchId << "was lost ("
                                     << sent.description() << "); the database has it.";
        // The failed status of the sending is replaced by success, since callers of
        // saveHandPunch() see only the status.
        return {Outcome::Saved, DbStatus::success()};
    }
    // Not stored. On the same connection the failure was the procedure's own answer (a refusal):
    // sending again would be refused again.
    if (reconnectionsBefore >= 0 && reconnections() == reconnectionsBefore)
        return {Outcome::Refused, sent};
    qCInfo(lcDatabase).noquote() << "The save of punch" << punch.punchId << "did not reach the database ("
                                 << sent.description() << "); sent again.";
    // The count is taken afresh because the question may have raised it. Compared with the older
    // count, a plain refusal of the second sending would look like a broken connection.
    reconnectionsBefore = reconnections();
    const DbStatus again = execute(kSaveWithId, arguments);
    if (again.ok())
        return {Outcome::Saved, again};
    // The count is checked twice: first for a session replaced during the second sending, then for
    // one replaced by the time question. Refused needs both unchanged and an answer; otherwise the
    // result is NoAnswer, which permits a later attempt.
    const bool answering = reconnectionsBefore >= 0 && reconnections() == reconnectionsBefore
                           && serverDateTime().ok() && reconnections() == reconnectionsBefore;
    return {answering ? Outcome::Refused : Outcome::NoAnswer, again};
}

// The cast gives null both for another kind of session and for no session at all, so both yield
// -1.
int SqlTimeKeepingDatabase::reconnections() const
{
    const auto *session = dynamic_cast<const ReconnectingSession *>(m_rule.connection());
    return session ? session->reconnections() : -1;
}

DbResult<bool> SqlTimeKeepingDatabase::handPunchStored(const QString &punchId)
{
    const DbResult<DbRecordSet> rows = call(kIdStored, {punchId});
    if (!rows.ok())
        return DbResult<bool>::failure(rows.status.description());
    // An empty result is a failure and not "not stored", because deliverWithId() may send the
    // punch again on a "not stored".
    if (rows.value.isEmpty())
        return DbResult<bool>::failure(QStringLiteral("%1 returned no row.").arg(kIdStored));
    return {rows.value.value(0, 0).toInt() != 0, DbStatus::success()};
}

DbStatus SqlTimeKeepingDatabase::dtrInqueryInitialized(const QString &empNum, const QString &fromDate,
                                                       const QString &toDate)
{
    // Must run before dtrInquery(), which reads the rows prepared here. Both go through
    // callAsThisComputer(), as the procedures tell the computer from the connection. No rows are
    // read, only the status is passed on.
    return callAsThisComputer(QStringLiteral("proc_TIMEKEEPING_DTRInquery_Initialized"), {empNum, fromDate, toDate}, false)
        .status;
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::dtrInquery(const QString &empNum)
{
    return callAsThisComputer(QStringLiteral("proc_TIMEKEEPING_DTRInquery"), {empNum}, true);
}

DbResult<DbRecordSet> SqlTimeKeepingDatabase::fingerPrints(const QString &empNum)
{
    DbSession *db = connection();
    if (!db)
        return DbResult<DbRecordSet>::failure(kNoConnection);
    return db->query(QStringLiteral("SELECT * FROM tbcFingerPrint WHERE empnum = ?"), {empNum});
}

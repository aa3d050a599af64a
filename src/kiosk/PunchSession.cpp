/*
 * Turns key presses, number edits and verified fingers into recorded punches, and tells the screen
 * the result through signals. A transaction key sets the kind, edits of the number run the
 * employee lookup, and Process repeats that lookup before it shows the time record or checks and
 * saves the punch. The steps share m_state, so a transaction has to be chosen before a number can
 * be typed. A repeat question holds the punch back until "1" saves it; another accepted key or a
 * timer drops it. Three timers bring the screen back afterwards, and many steps stop or restart
 * them.
 */
#include "kiosk/PunchSession.h"

#include "database/TimeKeepingDatabase.h"
#include "kiosk/offline/PunchJournal.h"
#include "database/admin/MissingRight.h"
#include "platform/LocalClock.h"
#include "controls/MessageBoxes.h"
#include "platform/PendingEvents.h"
#include "platform/SpeakingCharacter.h"
#include "platform/TimerFactory.h"
#include "logging/LogCategories.h"

#include <QDebug>

#include <utility>

namespace {
// Code 8 is Backspace. Enter (13) is not in the set, so the key handler throws it away like a
// letter.
bool isAccepted(int key)
{
    return (key >= '0' && key <= '9') || key == 8 || key == '/' || key == '*' || key == '-';
}

struct TransactionKey
{
    int key;
    TransactionKind kind;
    const char *caption;
};
constexpr TransactionKey kTransactionKeys[] = {{'/', TransactionKind::TimeIn, "IN"},
                                               {'*', TransactionKind::TimeOut, "OUT"},
                                               {'-', TransactionKind::Verify, "VERIFY"}};
} // namespace

// The services are kept by reference and must outlive the session. m_rules is declared before
// m_lookup in the class, so it is already built when the lookup receives it.
PunchSession::PunchSession(const KioskServices &services, QObject *parent)
    : QObject(parent), m_services(services), m_rules(SiteRules::forSite(services.SiteCode)),
      m_statusCaption(StatusLine::kIdle), m_lookup(services.database, m_rules),
      m_validation(services.database, services.clock, services.pendingEvents),
      m_recording(services.database, services.clock, services.TerminalSaveAs), m_inquiry(services.database),
      m_logs(services.database)
{
    TimerFactory &factory = m_services.timers;
    m_tmrList = factory.createTimer(QStringLiteral("tmrList"), 5000);
    m_tmrMessage = factory.createTimer(QStringLiteral("tmrMessage"), 7000);
    m_tmrLogs = factory.createTimer(QStringLiteral("tmrLogs"), 11000);
    m_tmrList->setHandler([this] { tmrList_Timer(); });
    m_tmrMessage->setHandler([this] { tmrMessage_Timer(); });
    m_tmrLogs->setHandler([this] { tmrLogs_Timer(); });
}

PunchSession::~PunchSession()
{
    // The handlers capture this, so they are stopped and emptied before the members they use are
    // destroyed.
    for (KioskTimer *timer : {m_tmrList.get(), m_tmrMessage.get(), m_tmrLogs.get()}) {
        timer->setEnabled(false);
        timer->setHandler({});
    }
}

void PunchSession::showStatus(StatusLook look, const QString &caption)
{
    emit statusLookChanged(look);
    setStatusCaption(caption);
}

void PunchSession::setStatusCaption(const QString &caption)
{
    m_statusCaption = caption;
    emit statusCaptionChanged(caption);
}

void PunchSession::alert(const QString &caption)
{
    showStatus(StatusLook::Alert, caption);
}

void PunchSession::chooseTransaction(TransactionKind kind, const QString &caption)
{
    m_state.Transaction = kind;
    emit transactionChosen(caption);
}

// The repeat question and its panel change together.
void PunchSession::askRepeatQuestion(const QString &text)
{
    emit questionAsked(text);
    m_state.RepeatQuestionPending = true;
}

void PunchSession::dropRepeatQuestion()
{
    emit questionDropped();
    m_state.RepeatQuestionPending = false;
}

// Decides what a key does before it reaches the number box. With "/", the kind becomes TimeIn, the
// caption "IN", the number is emptied and KeyAscii is set to 0 so the slash is never inserted. The
// accepted keys, even those thrown away, run on to the common end, which closes the time record
// and drops the question.
void PunchSession::txtFileValue_KeyPress(int &KeyAscii)
{
    if (!isAccepted(KeyAscii)) {
        KeyAscii = 0;
        emit numberFocused(false);
        return;
    }
    m_tmrList->setEnabled(false);

    if (KeyAscii == '/' || KeyAscii == '*' || KeyAscii == '-') {
        for (const TransactionKey &t : kTransactionKeys) {
            if (t.key == KeyAscii)
                chooseTransaction(t.kind, QString::fromLatin1(t.caption));
        }
        KeyAscii = 0;
        emit transactionColourChanged(m_rules.transactionColour);
        showStatus(StatusLook::Plain, StatusLine::kPrompt);
        ClearEmployeeFields(true);
    } else if (m_state.Transaction == TransactionKind::None) {
        // Digits and Backspace have no effect until a transaction is chosen; the 0 also keeps the
        // "1" test below from matching.
        KeyAscii = 0;
    }

    // This has to run before dropRepeatQuestion below resets the flag. Without a pending question
    // "1" is an ordinary digit and goes into the number.
    if (KeyAscii == '1' && m_state.RepeatQuestionPending) {
        SavePunch(m_state.Transaction);
        m_tmrList->setEnabled(true);
        KeyAscii = 0;
    }

    m_tmrLogs->setEnabled(false);
    emit timeRecordClosed(false);
    dropRepeatQuestion();
    // Off and then on, so that the five seconds count from this key. If the character then changes
    // the number, editNumber switches the timer off again.
    m_tmrList->setEnabled(false);
    m_tmrList->setEnabled(true);
    m_tmrMessage->setEnabled(false);

    emit numberFocused(false);
}

// The length is counted without outer blanks, so " 12 " counts as 2. A number that is too short or
// not found empties the employee shown but stays in the box for further typing. The prompt is set
// before the lookup, so a database fault can replace it with its alert.
void PunchSession::editNumber(const QString &text)
{
    m_state.EmployeeNumber = text;
    m_tmrList->setEnabled(false);
    showStatus(StatusLook::Plain, StatusLine::kPrompt);
    const int n = int(typedEmployee().size());
    if (n >= m_rules.lookupMinimumDigits) {
        if (!LookupEmployee())
            ClearEmployeeFields(false);
    } else {
        ClearEmployeeFields(false);
    }
}

void PunchSession::refused(const QString &reason, const QString &empNum)
{
    if (m_reports)
        m_reports->record({m_services.clock.now(), empNum, m_state.Transaction == TransactionKind::None
                                                               ? QString()
                                                               : transactionCode(m_state.Transaction),
                           reason});
}

void PunchSession::ClearEmployeeFields(bool ClearNumber)
{
    // Setting the box to its own text would change nothing, so only a real
    // clearing touches it (and comes back through editNumber).
    if (ClearNumber)
        emit numberReplaced(QString());
    emit employeeCleared();
}

bool PunchSession::LookupEmployee()
{
    // Reset first, because Process reads this flag after a false result to tell a database fault
    // from an unknown number.
    m_state.lookupFailed = false;
    FormatLogsGrid();

    const DbResult<FoundEmployee> found = m_lookup.LookupEmployee(typedEmployee());
    if (!found.ok()) {
        qCWarning(lcDatabase).noquote() << "Employee lookup failed:" << MissingRight::plainly(found.status).description();
        m_state.lookupFailed = true;
        alert(EmployeeLookup::kFault);
        return false;
    }
    if (!found.value.found)
        return false;
    emit employeeShown(found.value.name, found.value.department, found.value.photo);
    return true;
}

// Looks the employee up again instead of relying on what editNumber showed, then branches on the
// transaction. Verify ends at the time record and saves nothing; the other kinds must pass the
// last-punch check and still hold the verified number before SavePunch runs.
void PunchSession::Process()
{
    if (!LookupEmployee()) {
        m_tmrList->setEnabled(false);
        // A database fault has already said so; only an unknown number is "not found".
        if (!m_state.lookupFailed)
            alert(PunchValidation::kNotFound);
        refused(m_state.lookupFailed ? RefusedAttempt::kDatabaseFault : RefusedAttempt::kUnknownNumber,
                typedEmployee());
        // The whole number is selected, so the next digit typed replaces it.
        emit numberFocused(true);
        m_tmrList->setEnabled(true);
        return;
    }
    const TransactionKind transaction = m_state.Transaction;
    if (transaction == TransactionKind::None) {
        alert(StatusLine::kIdle);
        emit numberFocused(false);
        return;
    }
    if (transaction == TransactionKind::Verify) {
        ShowDailyTimeRecord();
        m_tmrList->setEnabled(true);
        return;
    }
    // The check lets events run too: a number typed meanwhile has no finger of its own.
    if (!CheckLastPunch(transaction) || !holdsVerifiedNumber())
        return;
    SavePunch(transaction);
    m_tmrList->setEnabled(true);
}

// If a finger was verified for "1234" but the box now holds "12345", Process is not run and the
// status line reports the changed number.
void PunchSession::ProcessVerified(const QString &VerifiedNumber)
{
    // Kept for the whole punch; a finger verified during its events has its own.
    const QString outer = std::exchange(m_verifiedNumber, VerifiedNumber);
    // The verification lets events run between stored templates, so a key may
    // have changed the number meanwhile: a finger punches only for its own employee.
    if (holdsVerifiedNumber())
        Process();
    // Puts the earlier number back after a nested call, so an outer punch still in progress goes
    // on comparing with its own finger.
    m_verifiedNumber = outer;
}

bool PunchSession::holdsVerifiedNumber()
{
    // Null, not merely empty, stands for no finger; an empty but non-null number would still be
    // compared.
    if (m_verifiedNumber.isNull() || typedEmployee() == m_verifiedNumber)
        return true;
    alert(PunchValidation::kNumberChanged);
    m_tmrList->setEnabled(true);
    return false;
}

bool PunchSession::CheckLastPunch(TransactionKind Transaction)
{
    using Outcome = LastPunchVerdict::Outcome;
    const LastPunchVerdict verdict =
        m_validation.CheckLastPunch(typedEmployee(), Transaction, m_rules.fifteenMinuteRule);
    switch (verdict.outcome) {
    case Outcome::Fault:
    case Outcome::TooSoon:
        alert(verdict.outcome == Outcome::Fault ? PunchValidation::kFault : PunchValidation::kTooSoon);
        refused(verdict.outcome == Outcome::Fault ? RefusedAttempt::kDatabaseFault : RefusedAttempt::kTooSoon,
                typedEmployee());
        m_tmrList->setEnabled(true);
        return false;
    case Outcome::FirstPunch:
        return true;
    case Outcome::AskAgain:
        // The punch is left unsaved here. The key handler finishes it on "1" by calling SavePunch
        // directly, without a second check.
        askRepeatQuestion(verdict.question);
        return false;
    case Outcome::Save:
        break;
    }
    dropRepeatQuestion();
    return true;
}

void PunchSession::SavePunch(TransactionKind Transaction)
{
    const QString E = typedEmployee();
    if (E.isEmpty())
        return;

    using Outcome = RecordedPunch::Outcome;
    const RecordedPunch recorded = m_recording.RecordPunch(E, Transaction);
    // A full journal is recognised by its description text, so whatever reports it must use
    // PunchJournal::kFull unchanged. It gets an alert in place of the message box.
    if (recorded.outcome == Outcome::Failed && recorded.status.description() == PunchJournal::kFull) {
        // Nothing older is given up for it: the punch is refused, and said so.
        alert(PunchJournal::kFull);
        return;
    }
    bool ok = recorded.outcome != Outcome::Failed;
    if (recorded.outcome == Outcome::Saved) {
        if (m_reports)
            m_reports->punchSaved(m_services.clock.now());
        emit punchSaved(Transaction);
        // The punch is saved whatever the reload does: a list left as it was is no failed save.
        const DbStatus loaded = LoadEmployeeLogs(QString());
        if (!loaded.ok())
            qCWarning(lcDatabase).noquote() << "The punch was saved, but the recent punches could not be reloaded:"
                                            << MissingRight::plainly(loaded).description();
        else
            FormatLogsGrid();
        ok = announce(Transaction);
    } else if (recorded.outcome == Outcome::Kept) {
        emit punchSaved(Transaction);
        // Kept on the kiosk is no failed save: whatever the character does, no box.
        if (!announce(Transaction, StatusLook::Kept))
            qCWarning(lcKiosk) << "The character did not announce a punch kept on the kiosk.";
    }
    if (!ok) {
        m_services.boxes.showMessage(PunchRecording::kSaveFailed, MessageIcon::Information, QStringLiteral("Message"));
        return;
    }
    // After Process both timers run: at five seconds tmrList_Timer clears the employee, and at
    // seven tmrMessage_Timer empties the number as well.
    m_tmrMessage->setEnabled(true);
}

bool PunchSession::announce(TransactionKind Transaction, StatusLook look)
{
    emit statusLookChanged(look);
    SpeakingCharacter *genie = m_state.Genie;
    const bool timeIn = Transaction == TransactionKind::TimeIn;
    const QString announcement =
        QStringLiteral("Successfully ") + (timeIn ? QStringLiteral("Timed In!") : QStringLiteral("Timed Out!"));
    // Set before the character is touched, so the employee reads that the punch was kept even when
    // the character is missing or fails.
    if (look == StatusLook::Kept)
        setStatusCaption(timeIn ? kKeptIn : kKeptOut);
    if (!genie) {
        qCWarning(lcKiosk) << "The character was never loaded: the punch is announced on the status line only.";
        return false;
    }
    if (!genie->show().ok())
        return false;
    if (look != StatusLook::Kept)
        setStatusCaption(announcement);
    // The status line is painted before the character speaks.
    m_services.pendingEvents.run();
    // A handler that ran just now may have released the character's owner; read it again.
    genie = m_state.Genie;
    // The calls run left to right and stop at the first failure, so the character is hidden only
    // after it has spoken.
    if (!genie || !genie->speak(announcement).ok() || !genie->hide().ok())
        return false;
    return true;
}

void PunchSession::ShowDailyTimeRecord()
{
    const DbResult<DbRecordSet> record =
        m_inquiry.ShowDailyTimeRecord(typedEmployee(), m_services.clock.now().date());
    if (!record.ok()) {
        alert(TimeRecordInquiry::kFault);
        return;
    }
    emit timeRecordShown(record.value);
    // Starts the eleven seconds after which tmrLogs_Timer closes the record.
    m_tmrLogs->setEnabled(true);
}

DbStatus PunchSession::LoadEmployeeLogs(const QString &EmpNum)
{
    const DbResult<DbRecordSet> logs = m_logs.LoadEmployeeLogs(EmpNum, m_services.clock.now().date());
    if (!logs.ok())
        return logs.status;
    // An empty result still counts as success, but no signal is sent.
    if (!logs.value.isEmpty())
        emit listReloaded(logs.value);
    return DbStatus::success();
}

void PunchSession::FormatLogsGrid()
{
    emit listFormatted(m_rules.greenLogsGrid);
}

void PunchSession::tmrList_Timer()
{
    // Until a transaction has been chosen there is nothing to return from.
    if (m_state.Transaction == TransactionKind::None)
        return;
    // The number and the chosen transaction stay as they are; only the employee shown is emptied.
    ClearEmployeeFields(false);
    showStatus(StatusLook::Plain, StatusLine::kIdle);
    m_tmrList->setEnabled(false);
    dropRepeatQuestion();
}

void PunchSession::tmrMessage_Timer()
{
    ClearEmployeeFields(true);
    // Emptying a filled number box comes back through editNumber, which shows the prompt, so the
    // idle caption has to be set after it.
    showStatus(StatusLook::Plain, StatusLine::kIdle);
    m_tmrMessage->setEnabled(false);
}

void PunchSession::tmrLogs_Timer()
{
    // Here the record is detached from its grid, while a key press closes the panel with the
    // record left bound. The timer keeps running, so both steps repeat every eleven seconds until
    // a key stops it.
    emit timeRecordClosed(true);
    dropRepeatQuestion();
    // Left running on purpose: only a key of the number box switches it off.
}

#pragma once

#include "database/DbRecordSet.h"
#include "database/DbStatus.h"
#include "kiosk/EmployeeLookup.h"
#include "kiosk/KioskServices.h"
#include "kiosk/KioskState.h"
#include "kiosk/LogsGrid.h"
#include "kiosk/PunchRecording.h"
#include "kiosk/PunchValidation.h"
#include "kiosk/SiteRules.h"
#include "kiosk/StatusLine.h"
#include "kiosk/TimeRecordInquiry.h"
#include "kiosk/background/RefusedAttempt.h"
#include "platform/KioskTimer.h"

#include <QImage>
#include <QObject>
#include <memory>

// The punch in progress: the chosen transaction, the typed number, the
// pending repeat question and the site's rules, and the workflow that moves
// them on (entry, lookup, validation, recording, inquiry, the status timers).
// It talks to the database, the clock, the pending events and its three
// timers; the screen only shows what the signals tell it, and its number box
// edits the number through editNumber(). Signals are delivered at once, so
// everything the screen shows is in place before the next step runs, as when
// the workflow wrote the controls itself.
class PunchSession : public QObject
{
    Q_OBJECT
public:
    static inline const QString kKeptIn = QStringLiteral("Timed In: kept on this kiosk, it will be sent to the server.");
    static inline const QString kKeptOut = QStringLiteral("Timed Out: kept on this kiosk, it will be sent to the server.");

    explicit PunchSession(const KioskServices &services, QObject *parent = nullptr);
    ~PunchSession() override;

    const KioskState &state() const { return m_state; }
    // Punches kept on the kiosk while the server is away (null: the setting is off).
    void setKeptPunches(KeptPunches *kept) { m_recording.setKeptPunches(kept); }
    const SiteRules &rules() const { return m_rules; }
    // The caption the status line was last given.
    const QString &statusCaption() const { return m_statusCaption; }
    void setGenie(SpeakingCharacter *genie) { m_state.Genie = genie; }
    // Where refused attempts, the reader's state and saved punches are reported (null: nowhere).
    void setReports(KioskReports *reports) { m_reports = reports; }
    KioskReports *reports() const { return m_reports; }
    // Hands a refused attempt of the number typed to the reports.
    void refused(const QString &reason, const QString &empNum);

    // Events of the number box. The key press runs before the character reaches
    // the box (KeyAscii 0 throws it away); editNumber runs after every change of its text.
    void txtFileValue_KeyPress(int &KeyAscii);
    void editNumber(const QString &text);

    // The workflow procedures.
    void chooseTransaction(TransactionKind kind, const QString &caption);
    void ClearEmployeeFields(bool ClearNumber);
    // True when the employee of the typed number was found and shown; false for
    // an unknown number (screen untouched) and for a database fault (red status line).
    bool LookupEmployee();
    void Process();
    // Process for the employee a finger was verified against: when the number
    // no longer is that employee's, nothing is saved and the status line says so.
    void ProcessVerified(const QString &VerifiedNumber);
    // True when the punch may be saved now; false when refused or a confirmation is pending.
    bool CheckLastPunch(TransactionKind Transaction);
    void SavePunch(TransactionKind Transaction);
    void ShowDailyTimeRecord();
    // Fails with the database's description; an empty result leaves the list as it was.
    DbStatus LoadEmployeeLogs(const QString &EmpNum);
    void FormatLogsGrid();

    // The status timers: back to idle after a step.
    void tmrList_Timer();
    void tmrMessage_Timer();
    void tmrLogs_Timer();

    // A refusal or a reader event on the status line, in red.
    void alert(const QString &caption);

signals:
    void statusLookChanged(StatusLook look);
    void statusCaptionChanged(const QString &caption);
    void transactionChosen(const QString &caption);
    void transactionColourChanged(const QColor &colour);
    // The number box takes this text (its change comes back through editNumber).
    void numberReplaced(const QString &text);
    // The number box takes the focus, with its text selected or not.
    void numberFocused(bool selectAll);
    // A null photo: "Image not found".
    void employeeShown(const QString &name, const QString &department, const QImage &photo);
    void employeeCleared();
    void questionAsked(const QString &text);
    void questionDropped();
    // The recent punches to show in the list, and the list's columns to lay out.
    void listReloaded(const DbRecordSet &logs);
    void listFormatted(bool greenLogsGrid);
    // The own time record over the large clock, and back to the clock (with the
    // record detached from its grid, or left bound for a panel that is shown again).
    void timeRecordShown(const DbRecordSet &record);
    void timeRecordClosed(bool detach);
    void punchSaved(TransactionKind Transaction);

private:
    void showStatus(StatusLook look, const QString &caption);
    void setStatusCaption(const QString &caption);
    void askRepeatQuestion(const QString &text);
    void dropRepeatQuestion();
    // The announcement of a saved punch (green), or of one kept on the kiosk (its own look and wording).
    bool announce(TransactionKind Transaction, StatusLook look = StatusLook::Success);
    // True without a finger, or while the number is still the one the finger was verified
    // against; otherwise says so on the status line.
    bool holdsVerifiedNumber();
    QString typedEmployee() const { return m_state.EmployeeNumber.trimmed(); }

    const KioskServices &m_services;
    const SiteRules m_rules;
    KioskState m_state;
    // The number the finger of the punch in progress was verified against (null: no finger).
    QString m_verifiedNumber;
    QString m_statusCaption;
    EmployeeLookup m_lookup;
    PunchValidation m_validation;
    PunchRecording m_recording;
    TimeRecordInquiry m_inquiry;
    LogsGrid m_logs;
    std::unique_ptr<KioskTimer> m_tmrList;
    std::unique_ptr<KioskTimer> m_tmrMessage;
    std::unique_ptr<KioskTimer> m_tmrLogs;
    KioskReports *m_reports = nullptr;
};

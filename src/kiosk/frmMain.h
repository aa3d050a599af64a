#pragma once

#include "kiosk/EmployeeEntry.h"
#include "kiosk/EmployeeLookup.h"
#include "kiosk/FingerprintHost.h"
#include "kiosk/KioskContext.h"
#include "kiosk/LogsGrid.h"
#include "kiosk/PunchRecording.h"
#include "kiosk/PunchValidation.h"
#include "kiosk/StatusTimers.h"
#include "kiosk/TimeRecordInquiry.h"

#include <QImage>
#include <QWidget>
#include <memory>

// The kiosk screen: the one window employees stand in front of. It owns the
// controls, the form-level state and the timers, runs the start-up steps, keeps
// the date and the large clock current, and routes every event to the unit
// that handles it (entry, lookup, validation, recording, inquiry, status and
// timers, logs grid).
class frmMain : public QWidget, public KioskWorkflow, public FingerprintHost
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral(" DAILY TIME RECORD");
    static inline const QString kCharacterName = QStringLiteral("GENIE");
    static inline const QString kCharacterFile = QStringLiteral("genie.acs");

    explicit frmMain(KioskServices services, QWidget *parent = nullptr);
    ~frmMain() override;

    // The start-up steps, all under one error trap: a failing step shows its
    // description in a box and leaves the rest out (the window opens as far as it got).
    void Form_Load();
    void Form_Unload();
    void tmrAnalog_Timer();

    // The date line and the two copies of the large clock for that moment.
    static QString dateText(const QDateTime &at);
    static QString timeText(const QDateTime &at);

    KioskScreen &screen() { return *m_screen; }
    KioskState &state() { return m_state; }
    const SiteRules &rules() const { return m_rules; }
    KioskTimers &timers() { return m_timers; }
    const QImage &backgroundPicture() const { return m_picture; }
    QString WallpaperPath() const { return m_wallpaperPath; }

    // KioskWorkflow
    void ClearEmployeeFields(bool ClearNumber) override { m_entry.ClearEmployeeFields(ClearNumber); }
    bool LookupEmployee() override { return m_lookup.LookupEmployee(); }
    void Process() override { m_validation.Process(); }
    bool CheckLastPunch(TransactionKind Transaction) override { return m_validation.CheckLastPunch(Transaction); }
    void SavePunch(TransactionKind Transaction) override { m_recording.SavePunch(Transaction); }
    void ShowDailyTimeRecord() override { m_inquiry.ShowDailyTimeRecord(); }
    DbStatus LoadEmployeeLogs(const QString &EmpNum) override { return m_logs.LoadEmployeeLogs(EmpNum); }
    void FormatLogsGrid() override { m_logs.FormatLogsGrid(); }

    // FingerprintHost
    QString employeeNumberText() const override;
    void ProcessVerified(const QString &VerifiedNumber) override { m_validation.ProcessVerified(VerifiedNumber); }
    QString statusCaption() const override;
    void showAlert(const QString &caption) override;
    void setFingerprintPicture(const QImage &picture) override;
    QSize fingerprintPictureSize() const override;
    void letPendingEventsRun() override;
    QWidget *subscriberWindow() override { return this; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    PlatformStatus runLoadSteps();
    void applySiteColours();
    void writeDateAndTime();
    void wireEvents();

    KioskServices m_services;
    SiteRules m_rules;
    KioskState m_state;
    KioskTimers m_timers;
    std::unique_ptr<KioskScreen> m_screen;
    KioskContext m_context;
    StatusTimers m_status;
    LogsGrid m_logs;
    EmployeeEntry m_entry;
    EmployeeLookup m_lookup;
    PunchValidation m_validation;
    PunchRecording m_recording;
    TimeRecordInquiry m_inquiry;
    std::unique_ptr<ReaderLink> m_reader;
    QImage m_picture;
    QString m_wallpaperPath;
    bool m_unloaded = false;
};

#pragma once

#include "kiosk/FingerprintHost.h"
#include "kiosk/KioskScreen.h"
#include "kiosk/PunchSession.h"
#include "kiosk/ReaderLink.h"
#include "platform/KioskTimer.h"

#include <QImage>
#include <QWidget>
#include <memory>

// The kiosk screen: the one window employees stand in front of. It owns the
// controls and the punch in progress, runs the start-up steps, keeps the date
// and the large clock current, hands the number box's events to the punch in
// progress and shows what that reports.
class frmMain : public QWidget, public FingerprintHost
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
    PunchSession &session() { return m_session; }
    const KioskState &state() const { return m_session.state(); }
    const QImage &backgroundPicture() const { return m_picture; }
    QString WallpaperPath() const { return m_wallpaperPath; }

    // FingerprintHost
    QString employeeNumberText() const override;
    void ProcessVerified(const QString &VerifiedNumber) override { m_session.ProcessVerified(VerifiedNumber); }
    QString statusCaption() const override;
    void showAlert(const QString &caption) override;
    void setFingerprintPicture(const QImage &picture) override;
    QSize fingerprintPictureSize() const override;
    void letPendingEventsRun() override;
    QWidget *subscriberWindow() override { return this; }
    void readerStateChanged(const QString &state, const QString &device) override;
    void fingerRefused(const QString &empNum, const QString &reason) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Status runLoadSteps();
    void applySiteColours();
    void writeDateAndTime();
    void wireEvents();
    void showSession();
    void txtFileValue_LostFocus(int Index);
    void picLogs_KeyPress(int KeyAscii);

    KioskServices m_services;
    PunchSession m_session;
    std::unique_ptr<KioskTimer> m_tmrAnalog;
    std::unique_ptr<KioskScreen> m_screen;
    std::unique_ptr<ReaderLink> m_reader;
    QImage m_picture;
    QString m_wallpaperPath;
    bool m_unloaded = false;
};

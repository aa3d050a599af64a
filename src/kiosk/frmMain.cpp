#include "kiosk/frmMain.h"

#include "kiosk/BuiltInBackground.h"
#include "kiosk/NoReaderLink.h"
#include "kiosk/StatusLine.h"
#include "kiosk/SystemColours.h"
#include "platform/CharacterService.h"
#include "platform/LocalClock.h"
#include "platform/MessageBoxService.h"
#include "platform/PendingEvents.h"
#include "platform/PictureLoader.h"
#include "platform/TimerFactory.h"

#include <QCloseEvent>
#include <QDir>
#include <QLocale>
#include <QPainter>

namespace {
const QStringList kSyncTimes = {QStringLiteral("02:00:00"), QStringLiteral("09:00:00"), QStringLiteral("15:00:00")};
}

frmMain::frmMain(KioskServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_rules(SiteRules::forSite(m_services.SiteCode)),
      m_screen(std::make_unique<KioskScreen>(this)), m_context{*m_screen, m_services, m_rules, m_state, m_timers, *this}, m_status(m_context), m_logs(m_context),
      m_entry(m_context), m_lookup(m_context), m_validation(m_context), m_recording(m_context),
      m_inquiry(m_context), m_picture(BuiltInBackground::picture())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);
    setFixedSize(KioskScreen::kClientWidth, KioskScreen::kClientHeight);

    TimerFactory &factory = m_services.timers;
    m_timers.tmrAnalog = factory.createTimer(QStringLiteral("tmrAnalog"), 1000);
    m_timers.tmrList = factory.createTimer(QStringLiteral("tmrList"), 5000);
    m_timers.tmrMessage = factory.createTimer(QStringLiteral("tmrMessage"), 7000);
    m_timers.tmrLogs = factory.createTimer(QStringLiteral("tmrLogs"), 11000);
    wireEvents();
    m_timers.tmrAnalog->setEnabled(true);
}

frmMain::~frmMain()
{
    // The controls outlive the units (they go with the QWidget base), and a
    // control that loses the focus while it is deleted still reports it: cut
    // every handler first so that nothing reaches a unit that is gone.
    NumberTextBox *number = m_screen->txtFileValue(0);
    number->setKeyPressHandler({});
    number->setLostFocusHandler({});
    disconnect(number, nullptr, this, nullptr);
    m_screen->picLogs->setKeyPressHandler({});
    for (KioskTimer *timer : {m_timers.tmrAnalog.get(), m_timers.tmrList.get(), m_timers.tmrMessage.get(),
                              m_timers.tmrLogs.get()}) {
        timer->setEnabled(false);
        timer->setHandler({});
    }
    m_reader.reset();
}

void frmMain::wireEvents()
{
    m_timers.tmrAnalog->setHandler([this] { tmrAnalog_Timer(); });
    m_timers.tmrList->setHandler([this] { m_status.tmrList_Timer(); });
    m_timers.tmrMessage->setHandler([this] { m_status.tmrMessage_Timer(); });
    m_timers.tmrLogs->setHandler([this] { m_status.tmrLogs_Timer(); });

    NumberTextBox *number = m_screen->txtFileValue(0);
    number->setKeyPressHandler([this](int &key) { m_entry.txtFileValue_KeyPress(key); });
    number->setLostFocusHandler([this](int index) { m_entry.txtFileValue_LostFocus(index); });
    // The box edits the number; the units read the number, never the box.
    connect(number, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.EmployeeNumber = text;
        m_entry.txtFileValue_Change();
    });
    m_screen->picLogs->setKeyPressHandler([this](int key) { m_status.picLogs_KeyPress(key); });
}

void frmMain::Form_Load()
{
    const PlatformStatus loaded = runLoadSteps();
    if (!loaded.ok())
        m_services.boxes.show(loaded.description(), MessageIcon::Critical, applicationTitle());
}

PlatformStatus frmMain::runLoadSteps()
{
    if (m_services.SetTimeFromServer)
        m_services.SetTimeFromServer();

    const PlatformStatus character = m_services.agent.load(kCharacterName, kCharacterFile);
    if (!character.ok())
        return character;
    m_state.Genie = m_services.agent.character(kCharacterName);
    if (!m_state.Genie)
        return PlatformStatus::failure(QStringLiteral("The character %1 is not loaded.").arg(kCharacterName));
    m_state.Genie->setLanguageID(1033);
    m_state.Genie->moveTo(870, 440);

    m_screen->picLogs->move(KioskScreen::px(360), KioskScreen::px(240));

    m_wallpaperPath = QDir(m_services.applicationFolder).filePath(QStringLiteral("Wallpaper/Halcor.jpg"));
    const PictureResult wallpaper = PictureLoader::loadFile(m_wallpaperPath);
    if (!wallpaper.ok())
        return PlatformStatus::failure(wallpaper.error);
    m_picture = wallpaper.image;
    update();

    applySiteColours();
    KioskScreen::setBackColor(m_screen->lblInfo, SystemColours::buttonFace());
    writeDateAndTime();

    const DbStatus logs = LoadEmployeeLogs(QString());
    if (!logs.ok())
        return PlatformStatus::failure(logs.description());
    FormatLogsGrid();

    m_context.chooseTransaction(TransactionKind::None, QString());

    m_reader = m_services.readerLink ? m_services.readerLink(*this) : std::make_unique<NoReaderLink>(*this);
    m_reader->OpenFP();
    return m_reader->SubscribeFP();
}

void frmMain::applySiteColours()
{
    KioskScreen &s = *m_screen;
    KioskScreen::setForeColor(s.lblTimeToday, m_rules.clockUpper);
    KioskScreen::setForeColor(s.lblTimeToday2, m_rules.clockLower);
    if (m_rules.greenScheme) {
        const QColor green(0, 128, 0);
        KioskScreen::setBackColor(s.Frame5(1), green);
        KioskScreen::setBackColor(s.Frame5(2), green);
        for (QWidget *w : {static_cast<QWidget *>(s.lblTransType), static_cast<QWidget *>(s.txtFileValue(0)),
                           static_cast<QWidget *>(s.lblFileValue(1)), static_cast<QWidget *>(s.lblFileValue(2))})
            KioskScreen::setForeColor(w, green);
    }
}

QString frmMain::dateText(const QDateTime &at)
{
    const QLocale locale;
    return QStringLiteral("Today is ") + locale.dayName(at.date().dayOfWeek(), QLocale::LongFormat)
           + QStringLiteral(" - ") + locale.toString(at.date(), QStringLiteral("MMMM dd, yyyy"));
}

QString frmMain::timeText(const QDateTime &at)
{
    return QLocale().toString(at.time(), QStringLiteral("hh:mm:ss AP"));
}

void frmMain::writeDateAndTime()
{
    const QDateTime now = m_services.clock.now();
    m_screen->lblDateToday->setText(dateText(now));
    m_screen->lblTimeToday->setText(timeText(now));
    m_screen->lblTimeToday2->setText(timeText(now));
}

void frmMain::tmrAnalog_Timer()
{
    m_services.pendingEvents.run();
    writeDateAndTime();
    const QString clock = m_services.clock.now().time().toString(QStringLiteral("HH:mm:ss"));
    if (kSyncTimes.contains(clock) && m_services.SetTimeFromServer)
        m_services.SetTimeFromServer();
}

void frmMain::Form_Unload()
{
    if (m_services.SetTimeFromServer)
        m_services.SetTimeFromServer();
}

QString frmMain::employeeNumberText() const
{
    return m_state.EmployeeNumber;
}

QString frmMain::statusCaption() const
{
    return m_screen->lblInfo->text();
}

void frmMain::showAlert(const QString &caption)
{
    StatusLine(m_screen->lblInfo).alert(caption);
}

void frmMain::setFingerprintPicture(const QImage &picture)
{
    m_screen->imgFingerPrint->setPicture(picture);
}

QSize frmMain::fingerprintPictureSize() const
{
    return m_screen->imgFingerPrint->size();
}

void frmMain::letPendingEventsRun()
{
    m_services.pendingEvents.run();
}

void frmMain::paintEvent(QPaintEvent *)
{
    // The picture at its own size from the top-left corner, as a form shows it.
    QPainter painter(this);
    painter.fillRect(rect(), SystemColours::buttonFace());
    painter.drawImage(0, 0, m_picture);
}

void frmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_screen->txtFileValue(0)->setFocus();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // One synchronisation per close, however the close arrives.
    if (!m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    event->accept();
}

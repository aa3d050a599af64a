/*
 * Joins the kiosk's controls, a one-second timer and the fingerprint reader to the punch in
 * progress. The number box hands its keys and text to m_session, whose signals, connected in
 * showSession(), change the labels, grids and panels. The constructor does this wiring before
 * Form_Load() runs the start-up steps, which end with the reader; from then on the reader can call
 * back through the FingerprintHost methods. Each timer tick rewrites the date and clock and, at
 * fixed times of day, asks for a time synchronisation. The destructor cuts the wiring before the
 * members go.
 */
#include "kiosk/frmMain.h"

#include "kiosk/BuiltInBackground.h"
#include "kiosk/NoReaderLink.h"
#include "kiosk/StatusLine.h"
#include "kiosk/SystemColours.h"
#include "platform/ApplicationTitle.h"
#include "platform/CharacterService.h"
#include "platform/LocalClock.h"
#include "controls/MessageBoxes.h"
#include "platform/PendingEvents.h"
#include "platform/PictureLoader.h"
#include "platform/SpeakingCharacter.h"
#include "platform/TimerFactory.h"

#include <QCloseEvent>
#include <QDir>
#include <QLocale>
#include <QPainter>

namespace {
// Compared as text with the clock in tmrAnalog_Timer(), so an entry needs the full HH:mm:ss form:
// "9:00:00" would not match.
const QStringList kSyncTimes = {QStringLiteral("02:00:00"), QStringLiteral("09:00:00"), QStringLiteral("15:00:00")};
}

// m_session is built from the member m_services, not from the parameter, which has been moved from
// by then. This relies on m_services being declared before m_session in the class.
frmMain::frmMain(KioskServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_session(m_services),
      m_screen(std::make_unique<KioskScreen>(this)), m_picture(BuiltInBackground::picture())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);
    setFixedSize(KioskScreen::kClientWidth, KioskScreen::kClientHeight);

    m_tmrAnalog = m_services.timers.createTimer(QStringLiteral("tmrAnalog"), 1000);
    wireEvents();
    showSession();
    // Started last, so that the first tick finds its handler and the session's signals connected.
    m_tmrAnalog->setEnabled(true);
}

frmMain::~frmMain()
{
    // The controls outlive the punch in progress (they go with the QWidget
    // base), and a control that loses the focus while it is deleted still
    // reports it: cut every handler first so that nothing reaches what is gone.
    NumberTextBox *number = m_screen->txtFileValue(0);
    number->setKeyPressHandler({});
    number->setLostFocusHandler({});
    // textChanged is a Qt connection, not one of the box's handlers, so it has to be cut
    // separately.
    disconnect(number, nullptr, this, nullptr);
    m_screen->picLogs->setKeyPressHandler({});
    m_tmrAnalog->setEnabled(false);
    m_tmrAnalog->setHandler({});
    // The reader was given this window as its host, so it goes while the session and the screen it
    // reports to still exist.
    m_reader.reset();
}

void frmMain::wireEvents()
{
    m_tmrAnalog->setHandler([this] { tmrAnalog_Timer(); });

    NumberTextBox *number = m_screen->txtFileValue(0);
    number->setKeyPressHandler([this](int &key) { m_session.txtFileValue_KeyPress(key); });
    number->setLostFocusHandler([this](int index) { txtFileValue_LostFocus(index); });
    // The box edits the number; the workflow reads the number, never the box.
    connect(number, &QLineEdit::textChanged, this, [this](const QString &text) { m_session.editNumber(text); });
    m_screen->picLogs->setKeyPressHandler([this](int key) { picLogs_KeyPress(key); });
}

void frmMain::showSession()
{
    // The lambdas below capture the screen object itself, not this local name. They stay valid
    // after the return for as long as m_screen keeps the same object.
    KioskScreen &s = *m_screen;
    PunchSession *session = &m_session;
    connect(session, &PunchSession::statusLookChanged, this,
            [&s](StatusLook look) { StatusLine(s.lblInfo).setLook(look); });
    connect(session, &PunchSession::statusCaptionChanged, this,
            [&s](const QString &caption) { StatusLine(s.lblInfo).setCaption(caption); });
    connect(session, &PunchSession::transactionChosen, this,
            [&s](const QString &caption) { s.lblTransType->setText(caption); });
    connect(session, &PunchSession::transactionColourChanged, this,
            [&s](const QColor &colour) { KioskScreen::setForeColor(s.lblTransType, colour); });
    // A changed text makes the box emit textChanged, so the new number comes back to the session
    // through editNumber(). Setting the same text again emits nothing, which ends the circle.
    connect(session, &PunchSession::numberReplaced, this,
            [&s](const QString &text) { s.txtFileValue(0)->setText(text); });
    connect(session, &PunchSession::numberFocused, this, [&s](bool selectAll) { s.focusNumber(selectAll); });
    connect(session, &PunchSession::employeeShown, this,
            [&s](const QString &name, const QString &department, const QImage &photo) {
                s.showEmployee(name, department, photo);
            });
    connect(session, &PunchSession::employeeCleared, this, [&s] { s.clearEmployee(); });
    connect(session, &PunchSession::questionAsked, this, [&s](const QString &text) {
        s.txtInfo->setText(text);
        s.picInfo->show();
    });
    connect(session, &PunchSession::questionDropped, this, [&s] { s.picInfo->hide(); });
    connect(session, &PunchSession::listReloaded, this,
            [&s](const DbRecordSet &logs) { s.mshList->bind(logs.columns(), logs.rows()); });
    connect(session, &PunchSession::listFormatted, this,
            [&s](bool greenLogsGrid) { LogsGrid::FormatLogsGrid(*s.mshList, greenLogsGrid); });
    connect(session, &PunchSession::timeRecordShown, this, [&s](const DbRecordSet &record) {
        TimeRecordInquiry::fillGrid(*s.mshLogs, record);
        s.picLogs->show();
        s.showClock(false);
    });
    connect(session, &PunchSession::timeRecordClosed, this, [&s](bool detach) {
        s.picLogs->hide();
        s.showClock(true);
        if (detach)
            s.mshLogs->unbind();
    });
}

// Gives the box its resting colours and sends the focus back to the number box, so that typing
// keeps landing there. An index without a box is ignored.
void frmMain::txtFileValue_LostFocus(int Index)
{
    NumberTextBox *box = m_screen->txtFileValue(Index);
    if (!box)
        return;
    KioskScreen::setBackColor(box, QColor(242, 240, 255));
    KioskScreen::setForeColor(box, QColor(0, 0, 0));
    m_screen->txtFileValue(0)->setFocus();
}

// Any key closes the time record, as the key code is not looked at. The grid keeps its rows;
// unbinding them is left to timeRecordClosed.
void frmMain::picLogs_KeyPress(int)
{
    m_screen->picLogs->hide();
    m_screen->showClock(true);
}

void frmMain::Form_Load()
{
    const Status loaded = runLoadSteps();
    if (!loaded.ok())
        m_services.boxes.showMessage(loaded.description(), MessageIcon::Critical, applicationTitle());
}

// Returns at the first failing step: what was done before it stays, and what follows, the reader
// included, is not started.
Status frmMain::runLoadSteps()
{
    if (m_services.SetTimeFromServer)
        m_services.SetTimeFromServer();

    const Status character = m_services.agent.load(kCharacterName, kCharacterFile);
    if (!character.ok())
        return character;
    // The session gets the pointer even when it is null, before the failure is returned.
    SpeakingCharacter *genie = m_services.agent.character(kCharacterName);
    m_session.setGenie(genie);
    if (!genie)
        return Status::failure(QStringLiteral("The character %1 is not loaded.").arg(kCharacterName));
    genie->setLanguageID(1033);
    genie->moveTo(870, 440);

    m_screen->picLogs->move(KioskScreen::px(360), KioskScreen::px(240));

    m_wallpaperPath = QDir(m_services.applicationFolder).filePath(QStringLiteral("Wallpaper/Halcor.jpg"));
    const PictureResult wallpaper = PictureLoader::loadFile(m_wallpaperPath);
    if (!wallpaper.ok())
        return Status::failure(wallpaper.error);
    // Replaced only once the file has loaded; until then, or after a failed load, paintEvent()
    // draws the built-in picture set by the constructor.
    m_picture = wallpaper.image;
    update();

    applySiteColours();
    StatusLine(m_screen->lblInfo).setLook(StatusLook::Plain);
    writeDateAndTime();

    const Status logs = m_session.LoadEmployeeLogs(QString());
    if (!logs.ok())
        return logs;
    m_session.FormatLogsGrid();

    m_session.chooseTransaction(TransactionKind::None, QString());

    // The reader comes last because its callbacks use the session and the controls prepared above.
    // Without a factory NoReaderLink takes its place, so the calls below work the same with or
    // without a reader.
    m_reader = m_services.readerLink ? m_services.readerLink(*this) : std::make_unique<NoReaderLink>(*this);
    m_reader->OpenFP();
    return m_reader->SubscribeFP();
}

void frmMain::applySiteColours()
{
    KioskScreen &s = *m_screen;
    const SiteRules &rules = m_session.rules();
    KioskScreen::setForeColor(s.lblTimeToday, rules.clockUpper);
    KioskScreen::setForeColor(s.lblTimeToday2, rules.clockLower);
    if (rules.greenScheme) {
        const QColor green(0, 128, 0);
        KioskScreen::setBackColor(s.Frame5(1), green);
        KioskScreen::setBackColor(s.Frame5(2), green);
        // The casts give the list one element type; the loop cannot deduce it from different
        // control classes.
        for (QWidget *w : {static_cast<QWidget *>(s.lblTransType), static_cast<QWidget *>(s.txtFileValue(0)),
                           static_cast<QWidget *>(s.lblFileValue(1)), static_cast<QWidget *>(s.lblFileValue(2))})
            KioskScreen::setForeColor(w, green);
    }
}

// With an English locale, 5 March 2024 gives "Today is Tuesday - March 05, 2024".
QString frmMain::dateText(const QDateTime &at)
{
    const QLocale locale;
    return QStringLiteral("Today is ") + locale.dayName(at.date().dayOfWeek(), QLocale::LongFormat)
           + QStringLiteral(" - ") + locale.toString(at.date(), QStringLiteral("MMMM dd, yyyy"));
}

// AP turns hh into the 12-hour clock: 14:05:09 reads "02:05:09 PM" in an English locale.
QString frmMain::timeText(const QDateTime &at)
{
    return QLocale().toString(at.time(), QStringLiteral("hh:mm:ss AP"));
}

void frmMain::writeDateAndTime()
{
    // Read once for all three labels, so that they cannot show different seconds or straddle
    // midnight.
    const QDateTime now = m_services.clock.now();
    m_screen->lblDateToday->setText(dateText(now));
    m_screen->lblTimeToday->setText(timeText(now));
    m_screen->lblTimeToday2->setText(timeText(now));
}

void frmMain::tmrAnalog_Timer()
{
    m_services.pendingEvents.run();
    writeDateAndTime();
    // The 24-hour form keeps 15:00:00 apart from 03:00:00, which the displayed text tells apart
    // only by its AM or PM.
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
    return m_session.state().EmployeeNumber;
}

QString frmMain::statusCaption() const
{
    return m_screen->lblInfo->text();
}

void frmMain::showAlert(const QString &caption)
{
    m_session.alert(caption);
}

void frmMain::setFingerprintPicture(const QImage &picture)
{
    m_screen->imgFingerPrint->setPicture(picture);
}

QSize frmMain::fingerprintPictureSize() const
{
    return m_screen->imgFingerPrint->size();
}

void frmMain::readerStateChanged(const QString &state, const QString &device)
{
    // A session without reports drops the change.
    if (KioskReports *reports = m_session.reports())
        reports->readerChanged(state, device);
}

void frmMain::fingerRefused(const QString &empNum, const QString &reason)
{
    // The session takes the reason first, the reverse of this method's order. Both are strings, so
    // the compiler would not notice a mix-up.
    m_session.refused(reason, empNum);
}

void frmMain::letPendingEventsRun()
{
    m_services.pendingEvents.run();
}

void frmMain::paintEvent(QPaintEvent *)
{
    // The picture at its own size from the top-left corner, as a form shows it.
    QPainter painter(this);
    // Fills what a picture smaller than the window leaves uncovered.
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
        // Set before the call, so that a close arriving while Form_Unload() runs does not start a
        // second synchronisation.
        m_unloaded = true;
        Form_Unload();
    }
    event->accept();
}

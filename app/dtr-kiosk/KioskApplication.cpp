/*
 * Builds the objects behind the kiosk screen and owns them while it runs. The template keys are
 * checked first; then come the database, the clock, the keeping of punches, the form with its
 * reader link factory, and the reporting. Many of these hold plain references or pointers to ones
 * made earlier, so both the order of creation and the order of destruction matter.
 */
#include "dtr-kiosk/KioskApplication.h"

#include "database/SqlTimeKeepingDatabase.h"
#include "dtr-kiosk/DemoReaderLink.h"
#include "dtr-kiosk/FullScreenHost.h"
#include "fingerprint/devices/LibfprintReader.h"
#include "fingerprint/devices/SimulatedReader.h"
#include "kiosk/frmMain.h"
#include "kiosk/background/BackgroundReporting.h"
#include "kiosk/background/BackgroundWorker.h"
#include "database/DatabaseOpener.h"
#include "DtrVersion.h"
#include "kiosk/NoReaderLink.h"
#include "kiosk/SiteRules.h"
#include "kiosk/offline/CachedTimeKeepingDatabase.h"
#include "kiosk/offline/DecisionCache.h"
#include "kiosk/offline/KeptPunches.h"
#include "kiosk/offline/OfflineKiosk.h"
#include <QDebug>
#include "database/DatabaseOpener.h"
#include "kiosk/reader/FingerprintReaderLink.h"
#include "platform/DesktopCharacterService.h"
#include "platform/KioskFonts.h"
#include "controls/MessageBoxes.h"
#include "platform/QtPendingEvents.h"
#include "platform/QtTimerFactory.h"
#include "platform/SystemLocalClock.h"
#include "platform/TimedatedClockSetter.h"
#include "database/DbSession.h"
#include "logging/LogCategories.h"
#include "privacy/TemplateKeyRing.h"
#include "startup/BuildTime.h"
#include "startup/modConnection.h"
#include "startup/modTime.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

// The settings, the connection and the message boxes are kept as references and must outlive this
// object. A null clockSetter is replaced in showMainForm.
KioskApplication::KioskApplication(const StartupSettings &settings, modConnection &connection,
                                   MessageBoxes &boxes, std::unique_ptr<SystemClockSetter> clockSetter)
    : m_settings(settings), m_connection(connection), m_boxes(boxes), m_clockSetter(std::move(clockSetter))
{
}

KioskApplication::~KioskApplication()
{
    // The form goes before the host that may hold it as a child.
    if (m_form && m_fullScreenHost)
        m_form->setParent(nullptr);
    // Users go before what they use: the form before the reports and the cache, the reports before
    // the worker they run on, the cache before the offline part whose decisions and journal it
    // refers to. Left to the order of the members, the cache and the offline part would go before
    // the form, as they are declared after it.
    m_form.reset();
    m_reports.reset();
    m_reportWorker.reset();
    m_cached.reset();
    m_offline.reset();
}

void KioskApplication::startReporting()
{
    const DatabaseSettings db = m_settings.database;
    // Holds copies of the settings and the host name, so it can run later on another thread
    // without reaching into this object.
    auto opener = [db, host = QSysInfo::machineHostName()] {
        return DatabaseOpener(db, host).open(db.server, db.user, QStringLiteral("PAYROLL"), db.password);
    };
    // One background thread: the offline punches' when they are kept, else one of the reports' own.
    if (!m_offline)
        m_reportWorker = std::make_unique<BackgroundWorker>();
    // Which worker is taken depends on m_offline, so startKeepingPunches must have run before. The
    // reports keep using it and have to be destroyed first.
    BackgroundWorker &worker = m_offline ? m_offline->worker() : *m_reportWorker;
    m_reports = std::make_unique<BackgroundReporting>(worker, opener, *m_clock, m_settings.heartbeatSeconds);
    const QDateTime started = m_clock->now();
    m_reports->update([&](TerminalReport &report) {
        report.programVersion = QStringLiteral(DTR_VERSION);
        report.startedAt = started;
    });
    // The session gets a plain pointer, so the reports may not be replaced or destroyed while the
    // form lives.
    m_form->session().setReports(m_reports.get());
    m_reports->start();
}

// Picks the reader by its name in the settings and returns a function that makes the link once the
// form supplies its host. The backend is made here and kept in a member, because the function
// holds only a reference to it.
ReaderLinkFactory KioskApplication::readerLinkFactory()
{
    const QString &reader = m_settings.reader;
    if (reader == QLatin1String("libfprint"))
        m_readerBackend = std::make_unique<fpsdk::LibfprintDeviceBackend>();
    else if (reader == QLatin1String("simulated"))
        m_readerBackend = std::make_unique<fpsdk::SimulatedDeviceBackend>(m_settings.readerSocket);
    // Any name other than the two above ends up here, and the kiosk then runs without a reader.
    if (!m_readerBackend)
        return [](FingerprintHost &host) { return std::make_unique<NoReaderLink>(host); };
    fpsdk::DeviceBackend &backend = *m_readerBackend;
    // The choice between the cache and the server is made now, not when the link is made. Called
    // before startKeepingPunches, this would tie the link to the server alone.
    TimeKeepingDatabase &database = formDatabase();
    std::shared_ptr<const TemplateProtection> protection = m_protection;
    if (reader == QLatin1String("simulated"))
        return [&backend, &database, protection](FingerprintHost &host) {
            return std::make_unique<DemoReaderLink>(host, database, backend, protection);
        };
    return [&backend, &database, protection](FingerprintHost &host) {
        return std::make_unique<FingerprintReaderLink>(host, database, backend, protection);
    };
}

// Collects one reason for refusal from three steps: loading the key file, reading the key numbers
// from the database, and comparing the two. The first that fails decides the message, and
// m_protection is set only when none does.
bool KioskApplication::loadTemplateKeys()
{
    const DatabaseSettings &db = m_settings.database;
    // The leading colons are needed: without them the name would mean this method, not the free
    // function. Only an embedded database passes its file along; otherwise the second argument is
    // empty.
    const TemplateKeyRing ring =
        ::loadTemplateKeys(db.templateKeyFile, db.kind == DatabaseSettings::Kind::Embedded ? db.file : QString());
    QString refusal = ring.error;
    if (refusal.isEmpty()) {
        // A missing session is turned into a failed result, so that it takes the same path as a
        // query that fails.
        DbSession *session = m_connection.connectionRule().connection();
        const DbResult<DbRecordSet> rows = session
            ? session->query(QStringLiteral("SELECT KeyId FROM tbcTemplateKey"), {})
            : DbResult<DbRecordSet>::failure(QStringLiteral("No connection to the database."));
        if (!rows.ok()) {
            refusal = QStringLiteral("The keys of the registered fingers cannot be read: %1").arg(rows.status.description());
        } else {
            QList<quint32> inUse;
            for (int row = 0; row < rows.value.rowCount(); ++row)
                inUse << quint32(rows.value.value(row, 0).toLongLong());
            // If the database uses keys 1 and 2 and the ring holds only 1, the refusal is about
            // key 2. An empty string means that nothing is missing.
            refusal = missingTemplateKey(*ring.protection, inUse);
        }
    }
    if (!refusal.isEmpty()) {
        qCCritical(lcStartup).noquote() << refusal;
        m_boxes.showMessage(refusal, MessageIcon::Critical, QStringLiteral("Message"));
        return false;
    }
    // Found set by showMainForm, which then does not load the keys a second time.
    m_protection = ring.protection;
    return true;
}

// Creates everything in the order of need and shows the window last. The form's session learns of
// kept punches and reports before Form_Load runs.
void KioskApplication::showMainForm()
{
    if (!m_protection) {
        // Started without the check (a test's wiring): the keys found, none refused.
        const DatabaseSettings &db = m_settings.database;
        m_protection = ::loadTemplateKeys(db.templateKeyFile,
                                          db.kind == DatabaseSettings::Kind::Embedded ? db.file : QString())
                           .protection;
    }
    KioskFonts::registerSubstitutes();
    const QString folder = QCoreApplication::applicationDirPath();
    m_database = std::make_unique<SqlTimeKeepingDatabase>(m_connection.connectionRule());
    if (!m_clockSetter)
        m_clockSetter = std::make_unique<TimedatedClockSetter>();
    m_clock = std::make_unique<SystemLocalClock>();
    // Takes references to the database, the setter and the clock, so all three must exist by now.
    // The limit is turned from minutes into seconds, 5 becoming 300, and is widened to 64 bits
    // before the multiplication so that a large setting cannot overflow.
    m_time = std::make_unique<modTime>(*m_database, *m_clockSetter, m_boxes, *m_clock,
                                       ServerClockBounds{qint64(m_settings.clockMaxStepMinutes) * 60, buildTime()});
    m_timers = std::make_unique<QtTimerFactory>();
    m_pendingEvents = std::make_unique<QtPendingEvents>();
    m_characters = std::make_unique<DesktopCharacterService>(folder);
    // Has to come after m_database, which the cache wraps, and before the services below, which
    // ask formDatabase which database to use.
    startKeepingPunches();

    // The services refer to objects owned here, and the time function holds a plain pointer to
    // m_time; the form must therefore be gone before them.
    KioskServices services{formDatabase(),
                           m_boxes,
                           *m_clock,
                           *m_timers,
                           *m_pendingEvents,
                           *m_characters,
                           [time = m_time.get()] { time->SetTimeFromServer(); },
                           readerLinkFactory(),
                           m_connection.SiteCode(),
                           m_connection.TerminalSaveAs(),
                           folder};
    m_form = std::make_unique<frmMain>(std::move(services));
    if (m_offline)
        m_form->session().setKeptPunches(&m_offline->kept());
    startReporting(); // before the reader link opens, so that its state is reported
    m_form->Form_Load();
    if (m_settings.fullScreen) {
        m_fullScreenHost = std::make_unique<FullScreenHost>(m_form.get());
        // The geometry as well, for X sessions without a window manager to honour full screen.
        // A Wayland client cannot place itself: there the compositor sizes the window, and a
        // first buffer of the output's size makes Debian's cage show nothing at all.
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a primary screen the geometry is left alone, and showFullScreen has to do by
        // itself.
        if (screen && !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            m_fullScreenHost->setGeometry(screen->geometry());
        m_fullScreenHost->showFullScreen();
    } else {
        m_form->show();
    }
}

// Leaves m_offline and m_cached either both set or both empty. When they are empty, the form works
// on the server's database directly and the reports get a worker of their own.
void KioskApplication::startKeepingPunches()
{
    const DatabaseSettings &db = m_settings.database;
    // An embedded database counts as off even when OfflinePunches is on.
    if (!m_settings.offlinePunches || db.kind == DatabaseSettings::Kind::Embedded) {
        // The cache holds fingers and photos: it stays nowhere once the kiosk does not use it.
        if (!m_settings.stateFolder.isEmpty())
            DecisionCache::drop(m_settings.stateFolder);
        return;
    }
    OfflineKiosk::Options options;
    options.stateFolder = m_settings.stateFolder;
    options.journalLimit = m_settings.offlineJournalLimit;
    options.clockOffsetLimitSeconds = m_settings.clockOffsetLimitSeconds;
    options.employeeTable = SiteRules::forSite(m_connection.SiteCode()).employeeTable;
    // The forwarder's own connection, with the kiosk's login, opened on the background thread.
    auto opener = [db, host = QSysInfo::machineHostName()] {
        return DatabaseOpener(db, host).open(db.server, db.user, QStringLiteral("PAYROLL"), db.password);
    };
    auto started = OfflineKiosk::start(options, opener);
    // Not a reason to stop: the failure is logged and the kiosk goes on without keeping punches.
    if (!started.ok()) {
        qCritical().noquote() << "Punches cannot be kept on this kiosk (OfflinePunches): they are saved on the server "
                                 "only."
                              << started.status.description();
        return;
    }
    m_offline = std::move(started.value);
    OfflineKiosk *offline = m_offline.get();
    // Refers to the database and to the offline part's decisions and journal, and its callback
    // holds a plain pointer to that part, so it must be destroyed before both.
    m_cached = std::make_unique<CachedTimeKeepingDatabase>(*m_database, offline->decisions(),
                                                           &offline->kept().journal(),
                                                           [offline](const HandPunch &punch) { offline->noteSaved(punch); });
}

// Needs m_database to be set, and gives the lasting answer only after startKeepingPunches.
TimeKeepingDatabase &KioskApplication::formDatabase()
{
    if (m_cached)
        return *m_cached;
    return *m_database;
}

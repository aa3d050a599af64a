#include "punch-bench/KioskLoad.h"

#include "database/ControlCode.h"
#include "database/DatabaseOpener.h"
#include "database/ReconnectingSession.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "database/SqlTimeKeepingDatabase.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <latch>
#include <map>
#include <set>
#include <vector>

namespace {

struct Attempt
{
    qint64 startMs = 0;   // since the epoch
    qint64 micros = 0;    // save to the end of the reload
    qint64 lateMs = 0;    // how long after its slot the punch started (the kiosk behind the pace)
    bool saved = false;
    QString transDate;    // as stored: "yyyy-MM-dd HH:mm:ss"
    std::array<qint64, 4> stepMicros = {-1, -1, -1, -1}; // each step of kStepNames, -1 when not reached
};

// The steps of one punch, in order: where the time of a slow punch went.
constexpr std::array<const char *, 4> kStepNames = {"employee lookup", "last punch", "save", "reload of the list"};

struct Kiosk
{
    int index = 0;
    QString empNum;
    QString host;
    QString openError;
    std::vector<Attempt> attempts;
    Attempt warmUp; // the punch made while connecting, before the run
    int reconnections = 0;
};

struct FaultWindow
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString name;
};

QString hostOf(int index)
{
    return QStringLiteral("bench-kiosk-%1").arg(index, 3, 10, QLatin1Char('0'));
}

DatabaseSettings serverSettings(const KioskLoadOptions &options)
{
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::PostgreSql;
    settings.server = options.server;
    settings.user = options.user;
    settings.password = options.password;
    settings.tls = options.tls;
    return settings;
}

// The load's clock. Kiosks connect first, spread over one pace as a site's start in the morning;
// punching starts once every kiosk has connected (or given up), so that the figures are those of
// the day's work, not of 500 kiosks logging on at once. Kiosk k then punches at
// start + phase + n * pace, its phase its share of one pace, fixed: the punches stay spread
// evenly over every pace as a site's are, however long each kiosk took to connect.
struct Schedule
{
    explicit Schedule(int kiosks) : connected(kiosks) {}
    std::latch connected; // every kiosk, connected or given up
    std::latch go{1};     // start and end are set
    QElapsedTimer start;
    qint64 startEpochMs = 0; // the same moment on the wall clock, which the attempts carry
    QDeadlineTimer end;
};

// What a kiosk does for one punch, into attempt (its steps, whether it was saved, save to reload);
// any step's failure ends the punch as failed.
void punchOnce(SqlTimeKeepingDatabase &db, const QString &empNum, const QDateTime &at, Attempt &attempt)
{
    const QString code = at.time().hour() < 12 ? QStringLiteral("1") : QStringLiteral("3");
    attempt.transDate = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QElapsedTimer step;
    step.start();
    const auto timed = [&](int index, bool ok) {
        attempt.stepMicros[index] = step.nsecsElapsed() / 1000;
        step.restart();
        return ok;
    };
    const bool ok = timed(0, db.lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, empNum).ok())
                    && timed(1, db.getEmployeeLastHandPunch(empNum).ok());
    if (!ok)
        return;
    QElapsedTimer saveToReload;
    saveToReload.start();
    attempt.saved = timed(2, db.saveHandPunch({empNum, at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), code,
                                               ControlCode::make(code, at), QStringLiteral("T01")})
                                 .ok());
    const QString day = at.toString(QStringLiteral("MM/dd/yyyy"));
    const bool reloaded = timed(3, db.getEmployeeLogs2(QString(), day, day).ok());
    attempt.micros = saveToReload.nsecsElapsed() / 1000;
    if (!reloaded)
        attempt.micros = -1; // saved or not, the latency of a broken reload is not a figure
}

void runKiosk(Kiosk &kiosk, const KioskLoadOptions &options, Schedule &schedule, qint64 phaseMs)
{
    QThread::msleep(static_cast<unsigned long>(phaseMs));
    DatabaseOpener opener(serverSettings(options), kiosk.host);
    DbResult<std::unique_ptr<DbSession>> opened;
    for (int tries = 0; tries < 30; ++tries) {
        opened = opener.open(options.server, options.user, options.database, options.password);
        if (opened.ok())
            break;
        QThread::msleep(1000);
    }
    ConnectionState state;
    SqlTimeKeepingDatabase db{ConnectionRule(state)};
    // Each kiosk's employee works a day per two punches, IN at 08:00 and OUT at 17:00 and as many
    // seconds as the kiosk's number (employees arrive over minutes, not all in one second): every
    // punch is distinct, and a day's list (which the kiosk reloads after each punch) holds what a
    // site's day does, two punches an employee, not every punch of the run.
    const QDateTime base = QDateTime(QDate(2026, 6, 1), QTime(8, 0)).addSecs(kiosk.index);
    if (opened.ok()) {
        state.DbConnection = std::move(opened.value);
        // One punch on the day before, while the kiosks connect: the first calls of a connection and
        // of the servers' sessions (plans, the driver's catalogue reads) are made here, as at a site
        // whose server has been running; the run measures the day's work that follows.
        punchOnce(db, kiosk.empNum, base.addDays(-1), kiosk.warmUp);
    }
    schedule.connected.count_down();
    schedule.go.wait();
    if (!state.DbConnection) {
        kiosk.openError = opened.status.description();
        return;
    }
    const QDeadlineTimer &deadline = schedule.end;
    const auto sleepUntil = [&](qint64 dueMs) {
        const qint64 wait = std::min(dueMs - schedule.start.elapsed(), deadline.remainingTime());
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
    };
    for (qint64 i = 0, slot = 0; !deadline.hasExpired(); ++i, ++slot) {
        // One sleep to the slot, not polling: hundreds of kiosk threads polling would crowd the run
        // queue that the pooler and the servers share with them. A kiosk behind its slots (the
        // server slower than the pace) punches again at once, so that an overload shows.
        sleepUntil(phaseMs + slot * options.paceMs);
        if (deadline.hasExpired())
            break;
        Attempt attempt;
        attempt.startMs = QDateTime::currentMSecsSinceEpoch();
        attempt.lateMs = attempt.startMs - (schedule.startEpochMs + phaseMs + slot * options.paceMs);
        punchOnce(db, kiosk.empNum, base.addDays(i / 2).addSecs(i % 2 ? 9 * 3600 : 0), attempt);
        kiosk.attempts.push_back(attempt);
    }
    kiosk.reconnections = static_cast<ReconnectingSession *>(state.DbConnection.get())->reconnections();
}

std::vector<FaultWindow> readFaults(const QString &path)
{
    std::vector<FaultWindow> faults;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return faults;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(' '));
        if (fields.size() >= 3)
            faults.push_back({fields.at(0).toLongLong(), fields.at(1).toLongLong(), fields.mid(2).join(' ')});
    }
    return faults;
}

double percentileMs(std::vector<qint64> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    return double(sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))]) / 1000.0;
}

} // namespace

QString setUpKioskDatabase(const KioskLoadOptions &options)
{
    DatabaseSettings settings = serverSettings(options);
    settings.server = options.server.section(QLatin1Char(','), 0, 0).section(QLatin1Char(':'), 0, 0);
    settings.port = options.server.section(QLatin1Char(','), 0, 0).section(QLatin1Char(':'), 1, 1).toInt();
    auto admin = ServerConnection::open(settings, QStringLiteral("postgres"), settings.user, settings.password,
                                        QStringLiteral("bench"));
    if (!admin.ok())
        return admin.status.description();
    admin.value->executeScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(options.database));
    const DbStatus created = admin.value->executeScript(QStringLiteral("CREATE DATABASE \"%1\"").arg(options.database));
    if (!created.ok())
        return created.description();
    auto payroll = ServerConnection::open(settings, options.database, settings.user, settings.password,
                                          QStringLiteral("bench"));
    if (!payroll.ok())
        return payroll.status.description();
    DbStatus status = ServerSchema::installNew(*payroll.value, QStringLiteral("bench"));
    for (int k = 0; status.ok() && k < options.kiosks; ++k) {
        status = payroll.value
                     ->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname) VALUES (?, 'Kiosk', ?)"),
                             {QString::number(options.firstEmployee + k), hostOf(k)})
                     .status;
        if (status.ok())
            status = payroll.value
                         ->query(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T01')"),
                                 {hostOf(k)})
                         .status;
    }
    return status.ok() ? QString() : status.description();
}

int runKioskLoad(const KioskLoadOptions &options)
{
    std::vector<Kiosk> kiosks(options.kiosks);
    std::vector<QThread *> threads;
    Schedule schedule(options.kiosks);
    QElapsedTimer connecting;
    connecting.start();
    for (int k = 0; k < options.kiosks; ++k) {
        kiosks[k].index = k;
        kiosks[k].empNum = QString::number(options.firstEmployee + k);
        kiosks[k].host = hostOf(k);
        const qint64 phase = qint64(k) * options.paceMs / std::max(1, options.kiosks);
        QThread *thread = QThread::create(runKiosk, std::ref(kiosks[k]), std::cref(options), std::ref(schedule), phase);
        thread->setStackSize(512 * 1024);
        thread->start();
        threads.push_back(thread);
    }
    schedule.connected.wait();
    std::fprintf(stderr, "punch-bench: %d kiosks connected in %.1f s; punching for %d s\n", options.kiosks,
                 double(connecting.elapsed()) / 1000.0, options.seconds);
    schedule.start.start();
    schedule.startEpochMs = QDateTime::currentMSecsSinceEpoch();
    schedule.end.setRemainingTime(qint64(options.seconds) * 1000);
    schedule.go.count_down();
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    const double elapsed = double(schedule.start.elapsed()) / 1000.0;

    // What is in the database now, through the same way in as the kiosks (the primary of the moment).
    DatabaseOpener opener(serverSettings(options), QStringLiteral("bench-check"));
    auto check = opener.open(options.server, options.user, options.database, options.password);
    if (!check.ok()) {
        std::fprintf(stderr, "punch-bench: cannot check the punches: %s\n", qPrintable(check.status.description()));
        return 1;
    }
    auto rows = check.value->query(QStringLiteral("SELECT empnum, to_char(TransDate, 'YYYY-MM-DD HH24:MI:SS') "
                                                  "FROM tbcHandPunch"), {});
    if (!rows.ok()) {
        std::fprintf(stderr, "punch-bench: cannot check the punches: %s\n", qPrintable(rows.status.description()));
        return 1;
    }
    std::map<QString, std::map<QString, int>> stored; // empnum -> TransDate -> rows
    for (int r = 0; r < rows.value.rowCount(); ++r)
        ++stored[rows.value.value(r, 0).toString()][rows.value.value(r, 1).toString()];

    const std::vector<FaultWindow> faults = readFaults(options.faultsFile);
    const qint64 recoveryAllowanceMs = 15000;
    auto inFaultWindow = [&](qint64 ms) {
        for (const FaultWindow &f : faults)
            if (ms >= f.startMs && ms <= f.endMs + recoveryAllowanceMs)
                return true;
        return false;
    };

    qint64 attempted = 0, saved = 0, failed = 0, lost = 0, doubled = 0, failedButStored = 0;
    int reconnections = 0, kiosksNotOpened = 0, kiosksNotRecovered = 0;
    std::vector<qint64> quiet, firstPace;
    std::array<std::vector<qint64>, kStepNames.size()> firstPaceSteps;
    // Punches a kiosk made half a pace or more after their slot: the backlog that a slow stretch left.
    qint64 lateQuiet = 0, lateAll = 0;
    // The run's first pace is reported on a line of its own: every kiosk starts punching within it,
    // as no site's kiosks do after a quiet spell; the figures outside faults are those of the day's
    // work that follows. The punch each kiosk made while connecting has a line of its own too: the
    // first calls of a connection and of the servers' sessions.
    std::vector<qint64> warmUps;
    int warmUpsFailed = 0;
    const qint64 firstPaceEndMs = schedule.startEpochMs + options.paceMs;
    std::array<std::vector<qint64>, kStepNames.size()> quietSteps;
    double recoverMaxS = 0;
    std::map<QString, double> recoverByFault;
    for (const Kiosk &kiosk : kiosks) {
        if (!kiosk.openError.isEmpty()) {
            ++kiosksNotOpened;
            std::fprintf(stderr, "punch-bench: %s: %s\n", qPrintable(kiosk.host), qPrintable(kiosk.openError));
        } else if (kiosk.warmUp.saved && kiosk.warmUp.micros >= 0) {
            warmUps.push_back(kiosk.warmUp.micros);
        } else {
            ++warmUpsFailed;
        }
        reconnections += kiosk.reconnections;
        const std::map<QString, int> &mine = stored[kiosk.empNum];
        qint64 firstFailureMs = -1;
        for (const Attempt &a : kiosk.attempts) {
            ++attempted;
            const auto found = mine.find(a.transDate);
            const int copies = found == mine.end() ? 0 : found->second;
            doubled += std::max(0, copies - 1);
            const bool late = a.lateMs >= options.paceMs / 2;
            lateAll += late;
            if (a.saved) {
                ++saved;
                if (copies == 0)
                    ++lost;
                if (a.micros >= 0 && a.startMs < firstPaceEndMs) {
                    firstPace.push_back(a.micros);
                    for (size_t k = 0; k < kStepNames.size(); ++k)
                        firstPaceSteps[k].push_back(a.stepMicros[k]);
                } else if (a.micros >= 0 && !inFaultWindow(a.startMs)) {
                    quiet.push_back(a.micros);
                    lateQuiet += late;
                    for (size_t k = 0; k < kStepNames.size(); ++k)
                        quietSteps[k].push_back(a.stepMicros[k]);
                }
                if (firstFailureMs >= 0) {
                    // Recovery: from the first failed punch of a run of failures to the next one saved.
                    const double s = double(a.startMs - firstFailureMs) / 1000.0;
                    recoverMaxS = std::max(recoverMaxS, s);
                    QString fault = QStringLiteral("(no fault)");
                    for (const FaultWindow &f : faults)
                        if (firstFailureMs >= f.startMs - 1000 && firstFailureMs <= f.endMs + recoveryAllowanceMs)
                            fault = f.name;
                    recoverByFault[fault] = std::max(recoverByFault[fault], s);
                    firstFailureMs = -1;
                }
            } else {
                ++failed;
                if (copies > 0)
                    ++failedButStored; // the outcome was unknown: stored once, reported failed
                if (firstFailureMs < 0)
                    firstFailureMs = a.startMs;
            }
        }
        if (firstFailureMs >= 0 && !kiosk.attempts.empty()) {
            // Still failing at the end: counted as not recovered, for as long as it failed.
            ++kiosksNotRecovered;
            recoverMaxS = std::max(recoverMaxS, double(kiosk.attempts.back().startMs - firstFailureMs) / 1000.0);
        }
    }
    std::sort(quiet.begin(), quiet.end());
    const double p50 = percentileMs(quiet, 0.50);
    const double p99 = percentileMs(quiet, 0.99);

    std::printf("kiosks                    %d (one punch every %d ms each)\n", options.kiosks, options.paceMs);
    std::printf("seconds                   %.1f\n", elapsed);
    std::printf("punches attempted         %lld\n", static_cast<long long>(attempted));
    std::printf("  saved                   %lld\n", static_cast<long long>(saved));
    std::printf("  reported failed         %lld (of which stored once, outcome unknown: %lld)\n",
                static_cast<long long>(failed), static_cast<long long>(failedButStored));
    std::printf("  lost (saved, not there) %lld\n", static_cast<long long>(lost));
    std::printf("  doubled                 %lld\n", static_cast<long long>(doubled));
    const auto printSteps = [](std::array<std::vector<qint64>, kStepNames.size()> &steps) {
        for (size_t k = 0; k < kStepNames.size(); ++k) {
            std::sort(steps[k].begin(), steps[k].end());
            std::printf("  step %-20s p50 %.2f ms, p99 %.2f ms\n", kStepNames[k], percentileMs(steps[k], 0.50),
                        percentileMs(steps[k], 0.99));
        }
    };
    std::sort(warmUps.begin(), warmUps.end());
    std::printf("save-to-reload, each kiosk's punch while connecting (before the run): p50 %.2f ms, p99 %.2f ms "
                "(%zu punches, %d failed)\n",
                percentileMs(warmUps, 0.50), percentileMs(warmUps, 0.99), warmUps.size(), warmUpsFailed);
    std::sort(firstPace.begin(), firstPace.end());
    std::printf("save-to-reload, each kiosk's first punch (the run's first pace): p50 %.2f ms, p99 %.2f ms (%zu punches)\n",
                percentileMs(firstPace, 0.50), percentileMs(firstPace, 0.99), firstPace.size());
    printSteps(firstPaceSteps);
    std::printf("save-to-reload outside faults: p50 %.2f ms, p99 %.2f ms (%zu punches)\n", p50, p99, quiet.size());
    printSteps(quietSteps);
    std::printf("punches started half a pace or more after their slot: %lld outside faults, %lld in all\n",
                static_cast<long long>(lateQuiet), static_cast<long long>(lateAll));
    std::printf("fresh connections opened  %d; kiosks never connected %d; still failing at the end %d\n",
                reconnections, kiosksNotOpened, kiosksNotRecovered);
    for (const FaultWindow &f : faults)
        std::printf("fault %-22s %.1f s long, longest kiosk recovery %.1f s\n", qPrintable(f.name),
                    double(f.endMs - f.startMs) / 1000.0, recoverByFault.count(f.name) ? recoverByFault[f.name] : 0.0);
    if (recoverByFault.count(QStringLiteral("(no fault)")))
        std::printf("failures outside faults: longest run %.1f s\n", recoverByFault[QStringLiteral("(no fault)")]);
    std::printf("summary: kiosks=%d attempted=%lld saved=%lld failed=%lld lost=%lld doubled=%lld p50_ms=%.1f p99_ms=%.1f "
                "recover_max_s=%.1f\n",
                options.kiosks, static_cast<long long>(attempted), static_cast<long long>(saved),
                static_cast<long long>(failed), static_cast<long long>(lost), static_cast<long long>(doubled), p50, p99,
                recoverMaxS);
    return lost == 0 && doubled == 0 && kiosksNotOpened == 0 && kiosksNotRecovered == 0 ? 0 : 1;
}

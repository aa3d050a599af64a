// punch-bench [--clients 20] [--seconds 60] [--interval-ms 0]: N kiosk clients, each its own connection and thread, save punches
// through SqlTimeKeepingDatabase against one PostgreSQL server for a fixed time,
// then every punch is checked to be in the database exactly once. Prints punches
// per second and the save-time percentiles. The server comes from DTR_TEST_PG_*
// (scripts/with-postgres); the bench makes and drops its own database.
// punch-bench --kiosks N [--seconds S] [--pace-ms 2000] --server HOST:PORT[,HOST:PORT] [--faults FILE] [--setup]:
// kiosk-paced load through the kiosk's own self-healing connections (KioskLoad.h), for
// scripts/recovery-bench; the login comes from DTR_TEST_PG_USER and DTR_TEST_PG_PASSWORD.
#include "database/ConnectionRule.h"
#include "database/ControlCode.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "punch-bench/KioskLoad.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// Each client thread writes into its own Client; main sets index before the thread starts and
// reads the rest only after waiting for it, so no locks are needed. main creates the database and
// its employees, runs the threads until one common deadline, merges their figures and compares
// them with the rows the server really holds. That comparison depends on employee number 20001 +
// index being used alike when inserting, punching and checking.
struct Client
{
    int index = 0;
    qint64 saved = 0;
    qint64 failed = 0;
    QString firstError;
    std::vector<qint64> saveMicros;
};

DatabaseSettings serverSettings()
{
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::PostgreSql;
    settings.server = qEnvironmentVariable("DTR_TEST_PG_HOST");
    settings.port = qEnvironmentVariableIntValue("DTR_TEST_PG_PORT");
    settings.user = qEnvironmentVariable("DTR_TEST_PG_USER");
    settings.password = qEnvironmentVariable("DTR_TEST_PG_PASSWORD");
    return settings;
}

// Runs in its own thread until the deadline, which was fixed before the threads started, so the
// time spent connecting is taken from the client's punching time. Failed saves are counted and the
// loop goes on.
void runClient(Client &client, const DatabaseSettings &settings, const QString &database, QDeadlineTimer deadline,
               int intervalMs)
{
    const QString host = QStringLiteral("bench-%1").arg(client.index, 2, 10, QLatin1Char('0'));
    auto opened = ServerConnection::open(settings, database, settings.user, settings.password, host);
    if (!opened.ok()) {
        client.firstError = opened.status.description();
        return;
    }
    ConnectionState state;
    state.DbConnection = std::move(opened.value);
    SqlTimeKeepingDatabase db{ConnectionRule(state)};
    const QString empNum = QString::number(20001 + client.index);
    // Each punch of a client one second after its previous one: every punch is distinct.
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    QElapsedTimer timer;
    // i advances after a failed save too, so a time is never tried twice: i = 3661 is 01:01:01
    // whether or not the punch before it was stored.
    for (qint64 i = 0; !deadline.hasExpired(); ++i) {
        const QDateTime at = start.addSecs(i);
        const QString code = i % 2 ? QStringLiteral("3") : QStringLiteral("1");
        const HandPunch punch{empNum, at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), code,
                              ControlCode::make(code, at), host};
        timer.start();
        const DbStatus status = db.saveHandPunch(punch);
        const qint64 micros = timer.nsecsElapsed() / 1000;
        if (status.ok()) {
            ++client.saved;
            client.saveMicros.push_back(micros);
        } else {
            ++client.failed;
            if (client.firstError.isEmpty())
                client.firstError = status.description();
        }
        // The interval runs from the start of one save to the start of the next: with 50 ms and a
        // save of 12345 microseconds, 12 whole ms are taken off and the thread sleeps 38. A save
        // longer than the interval is followed at once by the next one, and lost time is not made
        // up.
        if (intervalMs > 0 && micros / 1000 < intervalMs)
            QThread::msleep(intervalMs - micros / 1000);
    }
}

// The values must be in ascending order. The index is the fraction of the size cut to a whole
// number: 5 values at 0.50 give 2.5, so index 2; 4 values give index 2, the upper of the middle
// two. The min keeps a p of 1 inside the vector.
qint64 percentile(std::vector<qint64> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t at = std::min(sorted.size() - 1, size_t(p * double(sorted.size())));
    return sorted[at];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--kiosks"))) {
        KioskLoadOptions options;
        options.user = qEnvironmentVariable("DTR_TEST_PG_USER");
        options.password = qEnvironmentVariable("DTR_TEST_PG_PASSWORD");
        bool setupOnly = false;
        const QStringList args = app.arguments();
        // Steps by one because --setup has no value; the options with a value skip it with the ++i
        // after the comma, which belongs to the same branch. A missing or non-numeric number
        // becomes 0 and is clamped up to the minimum, so --pace-ms as the last argument gives 10.
        for (int i = 1; i < args.size(); ++i) {
            const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
            if (args.at(i) == QLatin1String("--setup"))
                setupOnly = true;
            else if (args.at(i) == QLatin1String("--kiosks"))
                options.kiosks = std::clamp(value.toInt(), 1, 2000), ++i;
            else if (args.at(i) == QLatin1String("--seconds"))
                options.seconds = std::clamp(value.toInt(), 1, 3600), ++i;
            else if (args.at(i) == QLatin1String("--pace-ms"))
                options.paceMs = std::clamp(value.toInt(), 10, 60000), ++i;
            else if (args.at(i) == QLatin1String("--server"))
                options.server = value, ++i;
            else if (args.at(i) == QLatin1String("--faults"))
                options.faultsFile = value, ++i;
            else if (args.at(i) == QLatin1String("--tls")) {
                if (!parseDatabaseTls(value, &options.tls)) {
                    std::fputs("punch-bench: --tls takes verify, require or off\n", stderr);
                    return 2;
                }
                ++i;
            }
        }
        if (options.server.isEmpty() || options.user.isEmpty()) {
            std::fputs("punch-bench: --kiosks needs --server and DTR_TEST_PG_USER/DTR_TEST_PG_PASSWORD\n", stderr);
            return 2;
        }
        if (setupOnly) {
            const QString error = setUpKioskDatabase(options);
            if (!error.isEmpty())
                std::fprintf(stderr, "punch-bench: %s\n", qPrintable(error));
            return error.isEmpty() ? 0 : 1;
        }
        return runKioskLoad(options);
    }
    int clients = 20;
    int seconds = 60;
    int intervalMs = 0; // 0: each client punches again as soon as the last punch is saved
    const QStringList args = app.arguments();
    // Reads name and value in pairs: an unknown name is skipped together with its value, and a
    // last name without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--clients"))
            clients = std::clamp(args.at(i + 1).toInt(), 1, 90);
        else if (args.at(i) == QLatin1String("--seconds"))
            seconds = std::clamp(args.at(i + 1).toInt(), 1, 600);
        else if (args.at(i) == QLatin1String("--interval-ms"))
            intervalMs = std::clamp(args.at(i + 1).toInt(), 0, 60000);
    }
    const DatabaseSettings settings = serverSettings();
    if (settings.server.isEmpty() || settings.port <= 0) {
        std::fputs("punch-bench: no server given; run it as scripts/with-postgres build/bin/punch-bench\n", stderr);
        return 2;
    }

    // The process id keeps benches running at the same time on one server in separate databases.
    const QString database = QStringLiteral("dtr_bench_%1").arg(QCoreApplication::applicationPid());
    // This session stays in the postgres database, because PostgreSQL cannot drop a database from
    // a session connected to it.
    auto admin = ServerConnection::open(settings, QStringLiteral("postgres"), settings.user, settings.password,
                                        QStringLiteral("bench"));
    if (!admin.ok()) {
        std::fprintf(stderr, "punch-bench: %s\n", qPrintable(admin.status.description()));
        return 1;
    }
    admin.value->executeScript(QStringLiteral("CREATE DATABASE %1").arg(database));
    int exitCode = 0;
    {
        auto setup = ServerConnection::open(settings, database, settings.user, settings.password, QStringLiteral("bench"));
        DbStatus installed = setup.ok() ? ServerSchema::installNew(*setup.value, QStringLiteral("bench"))
                                        : setup.status;
        for (int c = 0; installed.ok() && c < clients; ++c)
            installed = setup.value
                            ->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname) VALUES (?, 'Bench', ?)"),
                                    {QString::number(20001 + c), QString::number(c)})
                            .status;
        if (!installed.ok()) {
            std::fprintf(stderr, "punch-bench: %s\n", qPrintable(installed.description()));
            exitCode = 1;
        } else {
            // Sized once and not grown afterwards: the threads hold references to its elements,
            // which a reallocation would leave dangling.
            std::vector<Client> results(clients);
            std::vector<QThread *> threads;
            // A fixed point in time, copied to each thread, so clients that start later still stop
            // with the others.
            const QDeadlineTimer deadline(qint64(seconds) * 1000);
            QElapsedTimer wall;
            wall.start();
            for (int c = 0; c < clients; ++c) {
                results[c].index = c;
                threads.push_back(
                    QThread::create(runClient, std::ref(results[c]), settings, database, deadline, intervalMs));
                threads.back()->start();
            }
            // Every save is bounded by the statement timeout: the threads end soon after the deadline.
            for (QThread *thread : threads) {
                thread->wait();
                delete thread;
            }
            // Includes connecting and the saves still under way at the deadline, so the rate is
            // divided by this rather than by seconds.
            const double elapsed = double(wall.elapsed()) / 1000.0;

            std::vector<qint64> all;
            qint64 saved = 0, failed = 0;
            for (const Client &client : results) {
                saved += client.saved;
                failed += client.failed;
                all.insert(all.end(), client.saveMicros.begin(), client.saveMicros.end());
                if (!client.firstError.isEmpty())
                    std::fprintf(stderr, "punch-bench: client %d: %s\n", client.index, qPrintable(client.firstError));
            }
            std::sort(all.begin(), all.end());

            // Every punch reported saved is there exactly once, and nothing else is.
            const auto counts = setup.value->query(
                QStringLiteral("SELECT empnum, count(*) AS n, count(DISTINCT TransDate) AS distinct_times "
                               "FROM tbcHandPunch GROUP BY empnum ORDER BY empnum"),
                {});
            bool exact = counts.ok();
            qint64 stored = 0;
            for (int r = 0; exact && r < counts.value.rowCount(); ++r) {
                // Back from employee number to index, 20005 to 4. The range is tested before
                // results[client] is read, so a foreign row makes exact false rather than reading
                // outside the vector. A count above the client's saved means a doubled punch or
                // one stored although its save reported failure; fewer distinct times than rows
                // means a time stored twice.
                const int client = counts.value.value(r, 0).toInt() - 20001;
                const qint64 n = counts.value.value(r, 1).toLongLong();
                stored += n;
                exact = client >= 0 && client < clients && n == results[client].saved
                        && counts.value.value(r, 2).toLongLong() == n;
            }
            // Employees with no rows are absent from the grouped result, so the loop cannot notice
            // them: if two clients saved 100 each and only one has rows, the loop passes but 100
            // differs from 200.
            exact = exact && stored == saved;

            std::printf("clients              %d (interval %d ms)\n", clients, intervalMs);
            std::printf("seconds              %.1f\n", elapsed);
            std::printf("punches saved        %lld (failed %lld)\n", static_cast<long long>(saved),
                        static_cast<long long>(failed));
            std::printf("punches per second   %.0f\n", double(saved) / elapsed);
            std::printf("save time p50        %.2f ms\n", double(percentile(all, 0.50)) / 1000.0);
            std::printf("save time p99        %.2f ms\n", double(percentile(all, 0.99)) / 1000.0);
            std::printf("save time max        %.2f ms\n", all.empty() ? 0.0 : double(all.back()) / 1000.0);
            std::printf("stored exactly once  %s (%lld rows)\n", exact ? "yes" : "NO", static_cast<long long>(stored));
            exitCode = exact && failed == 0 ? 0 : 1;
        }
    }
    // The setup connection closed with its block; FORCE ends sessions still connected to the
    // database, which would otherwise make the drop fail.
    admin.value->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    return exitCode;
}

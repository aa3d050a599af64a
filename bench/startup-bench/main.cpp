// Start-up benchmark: process start to main window shown, and the process's
// peak memory, for dtr-kiosk on the demo database. Prints its figures.
//
//   startup-bench [--runs N] [--kiosk PATH] [--database FILE]
//
// Without --database a demo database is created in a temporary folder with
// dtr-admin (found beside this program).
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The kiosk is started with this process's own environment, so whatever setenv and qputenv change
// here must be set before posix_spawn to reach it. main calls runOnce once to warm up and then
// once per run; each call starts one kiosk, reads its output to the end and reaps it, so the runs
// never overlap.
extern char **environ;

namespace {

struct Run
{
    double milliseconds = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

// Starts the kiosk, waits for it to say that its window is shown, and takes its peak RSS.
Run runOnce(const QString &kiosk, const QString &database)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    const QByteArray program = kiosk.toLocal8Bit();
    const QByteArray db = database.toLocal8Bit();
    // The pointers lead into program and db, which must stay alive until the spawn; posix_spawn
    // needs the closing null.
    std::vector<char *> argv = {const_cast<char *>(program.constData()), const_cast<char *>("--database"),
                                const_cast<char *>(db.constData()), const_cast<char *>("--reader"),
                                const_cast<char *>("none"), nullptr};
    setenv("DTR_STARTUP_PROBE", "1", 1);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds the write end, read never reports the end of the output, and the
    // loop below would hang after the kiosk exits.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    Run run;
    char buffer[256];
    std::string text;
    ssize_t n;
    // Text is gathered across reads, so "sho" followed by "wn" is still found. Only the first find
    // sets the time, and reading goes on so that the kiosk is not held up by a full pipe.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, size_t(n));
        if (text.find("shown") != std::string::npos && run.milliseconds == 0)
            run.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    // Gives the usage of this one child, where getrusage would give the largest peak of all
    // children so far. Linux reports ru_maxrss in KiB: 81920 becomes 80.0.
    wait4(pid, &status, 0, &usage);
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    run.ok = run.milliseconds > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 15;
    QString kiosk = QDir(app.applicationDirPath()).filePath(QStringLiteral("dtr-kiosk"));
    QString database;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--kiosk"))
            kiosk = args[i + 1];
        else if (args[i] == QLatin1String("--database"))
            database = args[i + 1];
    }
    QTemporaryDir dir;
    if (database.isEmpty()) {
        database = dir.filePath(QStringLiteral("payroll-demo.db"));
        const int rc = QProcess::execute(QDir(app.applicationDirPath()).filePath(QStringLiteral("dtr-admin")),
                                         {QStringLiteral("--database"), database, QStringLiteral("demo")});
        if (rc != 0) {
            std::fprintf(stderr, "startup-bench: dtr-admin demo failed\n");
            return 1;
        }
    }
    // A platform set by the caller is kept; it reaches the kiosk through the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    runOnce(kiosk, database);   // warm the page cache
    std::vector<double> times;
    double peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Run r = runOnce(kiosk, database);
        if (!r.ok) {
            std::fprintf(stderr, "startup-bench: the kiosk did not show its window (run %d)\n", i + 1);
            return 1;
        }
        times.push_back(r.milliseconds);
        peak = std::max(peak, r.peakMegabytes);
    }
    // runs is at least 1, so times is never empty here. Of 15 times the median is index 7; of 4 it
    // is index 2, the upper of the middle two.
    std::sort(times.begin(), times.end());
    std::printf("startup: runs=%d median_ms=%.1f min_ms=%.1f max_ms=%.1f peak_rss_mb=%.1f platform=%s\n", runs,
                times[times.size() / 2], times.front(), times.back(), peak, qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("targets: median_ms < 300, peak_rss_mb < 80\n");
    return 0;
}

/*
 * Times one hand punch after another, all for the same employee, against an embedded database
 * file. Opening and the employee lookup come first, so each wait covers only the save call; the
 * figures are worked out after the last punch.
 */
#include "PunchWaits.h"

#include "BenchFigures.h"
#include "database/ControlCode.h"
#include "database/embedded/EmbeddedConnection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>

#include <cstdio>

int measurePunchWaits(const QString &path, int seconds)
{
    auto opened = EmbeddedConnection::open(path, QSysInfo::machineHostName());
    if (!opened.ok()) {
        std::fprintf(stderr, "kiosk-bench: %s\n", qPrintable(opened.status.description()));
        return 1;
    }
    EmbeddedConnection &kiosk = *opened.value;
    // On an empty table min() still gives one row, holding NULL, so the emptiness check below
    // catches that as well as a failed query.
    const auto first = kiosk.query(QStringLiteral("SELECT min(empnum) FROM tbcMaster"), {});
    const QString empNum = first.ok() ? first.value.value(0, 0).toString() : QString();
    if (empNum.isEmpty()) {
        std::fputs("kiosk-bench: no employee in tbcMaster\n", stderr);
        return 1;
    }
    // Punches on a day of their own, a second apart, so none is refused as a repeat.
    const QDateTime base(QDate(2001, 1, 1), QTime(0, 0));
    QList<double> waits;
    int failed = 0;
    QString firstFailure;
    QElapsedTimer running;
    running.start();
    for (int i = 0; running.elapsed() < qint64(seconds) * 1000; ++i) {
        const QDateTime at = base.addSecs(i);
        const QString code = i % 2 ? QStringLiteral("3") : QStringLiteral("1");
        QElapsedTimer t;
        t.start();
        const DbStatus saved = kiosk.executeProcedure(
            QStringLiteral("proc_TIMEKEEPING_SaveHandPunch"),
            {empNum, at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), code, ControlCode::make(code, at),
             QStringLiteral("T01")});
        const double ms = t.nsecsElapsed() / 1e6;
        // Failed saves count too, so a timed-out wait shows in the figures.
        waits << ms;
        if (!saved.ok() && failed++ == 0)
            firstFailure = saved.description();
        // A 30 ms save sleeps 70 ms; a 250 ms save is followed at once, without catching up.
        if (ms < 100)
            QThread::usleep(qint64((100 - ms) * 1000));
    }
    // With 300 waits p99 is index 297, the third longest; up to 100 waits it equals the worst.
    const Figures f = figuresOf(waits);
    std::printf("punches %lld, failed %d%s%s\n", qint64(waits.size()), failed, failed ? " first: " : "",
                qPrintable(firstFailure));
    std::printf("save took: median %8.3f ms   p99 %8.3f ms   worst %8.3f ms\n", f.median, f.p99, f.worst);
    return 0;
}

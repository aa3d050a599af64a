// kiosk-bench: keystroke to employee shown, and saved punch to grid reloaded,
// on a large embedded PAYROLL file (make it with dtr-bigdb), over the file's
// whole range of employees, plus binding 100,000 rows to the grid. Prints
// medians, 95th and 99th percentiles, worst cases and peak memory.
// With --punch-waits it only saves a punch every 100 ms for a while, as a
// kiosk beside another program (an import, a backup), and prints the waits.
#include "BenchFigures.h"
#include "PunchWaits.h"
#include "database/ConnectionRule.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "kiosk/frmMain.h"
#include "platform/CharacterService.h"
#include "platform/FlexGrid.h"
#include "platform/LocalClock.h"
#include "controls/MessageBoxes.h"
#include "platform/QtPendingEvents.h"
#include "platform/SystemLocalClock.h"
#include "platform/TimerFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// Timers that never tick: the measurement drives the screen itself.
class StillTimer : public KioskTimer
{
public:
    explicit StillTimer(int interval) : m_interval(interval) {}
    void setEnabled(bool on) override { m_on = on; }
    bool isEnabled() const override { return m_on; }
    int interval() const override { return m_interval; }
    void setHandler(std::function<void()>) override {}

private:
    int m_interval;
    bool m_on = false;
};

class StillTimers : public TimerFactory
{
public:
    std::unique_ptr<KioskTimer> createTimer(const QString &, int intervalMs) override
    {
        return std::make_unique<StillTimer>(intervalMs);
    }
};

class SilentCharacter : public SpeakingCharacter
{
public:
    void setLanguageID(int) override {}
    void moveTo(int, int) override {}
    Status show() override { return Status::success(); }
    Status speak(const QString &) override { return Status::success(); }
    Status hide() override { return Status::success(); }
};

class SilentCharacters : public CharacterService
{
public:
    Status load(const QString &, const QString &) override { return Status::success(); }
    SpeakingCharacter *character(const QString &) override { return &m_genie; }

private:
    SilentCharacter m_genie;
};

class PrintedBoxes : public MessageBoxes
{
public:
    void showMessage(const QString &text, MessageIcon, const QString &) override
    {
        ++count;
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    }
    int count = 0;
};

void print(const char *what, const Figures &f, const char *target)
{
    std::printf("%-38s median %8.3f ms   p95 %8.3f ms   p99 %8.3f ms   worst %8.3f ms   (target: %s)\n", what,
                f.median, f.p95, f.p99, f.worst, target);
}

// The i-th of n employees picked spread over the whole range (dtr-bigdb numbers them from 100000).
QString employeeNumber(qint64 i, qint64 employees)
{
    return QString::number(100000 + (i * 2654435761LL) % employees);
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList args = QApplication::arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--punch-waits"))
        return measurePunchWaits(args.at(2), args.size() > 3 ? args.at(3).toInt() : 30);
    if (args.size() < 2) {
        std::fputs("usage: kiosk-bench BIG.db [rounds]   (make BIG.db with dtr-bigdb; it is written to)\n"
                   "       kiosk-bench --punch-waits FILE [seconds]   (a punch every 100 ms; the waits)\n",
                   stderr);
        return 2;
    }
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 1000;

    auto opened = EmbeddedConnection::open(args.at(1), QSysInfo::machineHostName());
    if (!opened.ok()) {
        std::fprintf(stderr, "kiosk-bench: %s\n", qPrintable(opened.status.description()));
        return 1;
    }
    const auto counted = opened.value->query(QStringLiteral("SELECT count(*) FROM tbcMaster"), {});
    const qint64 employees = counted.ok() ? counted.value.value(0, 0).toLongLong() : 0;
    if (employees < 1) {
        std::fputs("kiosk-bench: no employees in tbcMaster; is this the dtr-bigdb file?\n", stderr);
        return 1;
    }
    ConnectionState state;
    state.DbConnection = std::move(opened.value);
    SqlTimeKeepingDatabase database{ConnectionRule(state)};
    PrintedBoxes boxes;
    SystemLocalClock clock;
    StillTimers timers;
    QtPendingEvents pendingEvents;
    SilentCharacters characters;
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Wallpaper"));
    QImage(1076, 768, QImage::Format_RGB32).save(folder.filePath(QStringLiteral("Wallpaper/Halcor.jpg")), "JPEG");

    KioskServices services{database, boxes, clock, timers, pendingEvents, characters, {}, {},
                           QStringLiteral("ORV"), QStringLiteral("T01"), folder.path()};
    frmMain form(std::move(services));
    QElapsedTimer loadTimer;
    loadTimer.start();
    form.Form_Load();
    const double loadMs = loadTimer.nsecsElapsed() / 1e6;
    form.show();
    QApplication::processEvents();
    NumberTextBox *number = form.screen().txtFileValue(0);

    // Keystroke to employee shown: the last digit of a five-or-six-digit number
    // goes in, the lookup runs and the name, department and photo are on screen.
    QList<double> lookups;
    number->typeCharacter(QLatin1Char('/'));
    for (int i = 0; i < rounds; ++i) {
        const QString empNum = employeeNumber(i, employees);
        number->setText(empNum.left(empNum.size() - 1));
        QElapsedTimer t;
        t.start();
        number->typeCharacter(empNum.back());
        lookups << t.nsecsElapsed() / 1e6;
        if (form.screen().lblFileValue(1)->text().isEmpty()) {
            std::fprintf(stderr, "kiosk-bench: employee %s was not shown; is this the dtr-bigdb file?\n",
                         qPrintable(empNum));
            return 1;
        }
    }

    // Saved punch to grid reloaded: the save procedure, the reload of the recent
    // punches, the grid's format and the announcement.
    QList<double> saves;
    for (int i = 0; i < rounds; ++i) {
        number->setText(employeeNumber(i + rounds, employees));
        QElapsedTimer t;
        t.start();
        form.session().SavePunch(i % 2 ? TransactionKind::TimeOut : TransactionKind::TimeIn);
        saves << t.nsecsElapsed() / 1e6;
    }
    if (boxes.count > 0) {
        std::fprintf(stderr, "kiosk-bench: %d saves failed\n", boxes.count);
        return 1;
    }
    // Its parts: the reload alone, and the screen's repaint at the pending-events point.
    QList<double> reloads;
    QList<double> repaints;
    for (int i = 0; i < rounds / 3; ++i) {
        QElapsedTimer t;
        t.start();
        if (!form.session().LoadEmployeeLogs(QString()).ok())
            return 1;
        form.session().FormatLogsGrid();
        reloads << t.nsecsElapsed() / 1e6;
        form.screen().lblInfo->setText(QString::number(i));
        t.restart();
        pendingEvents.run();
        repaints << t.nsecsElapsed() / 1e6;
    }

    // The grid with 100,000 bound rows: bind, then draw the visible part.
    QList<QVariantList> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        rows.append({QDate::currentDate().addDays(-(i % 15)), QTime(8, 0).addSecs(i % 36000), QStringLiteral("IN"),
                     QString::number(100000 + i % 10000), QStringLiteral("Last%1, First%1 M.").arg(i % 10000)});
    QList<double> binds;
    QImage canvas(form.screen().mshList->size(), QImage::Format_RGB32);
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        form.screen().mshList->bind({"Date", "Time", "Type", "EmpNum", "EmployeeName"}, rows);
        form.session().FormatLogsGrid();
        form.screen().mshList->scrollToBottom();
        QPainter painter(&canvas);
        form.screen().mshList->render(&painter);
        binds << t.nsecsElapsed() / 1e6;
    }

    std::printf("kiosk-bench on %s (%lld employees), %d rounds\n", qPrintable(args.at(1)), employees, rounds);
    std::printf("%-38s %8.3f ms\n", "screen start-up (Form_Load)", loadMs);
    print("keystroke to employee shown", figuresOf(lookups), "median < 5 ms");
    print("saved punch to grid reloaded", figuresOf(saves), "median < 30 ms");
    print("  of which: grid reload alone", figuresOf(reloads), "part of the above");
    print("  of which: repaint at the events point", figuresOf(repaints), "part of the above");
    print("grid: bind+format+draw 100,000 rows", figuresOf(binds), "stays interactive");
    std::printf("%-38s %8ld MB   (target: < 150 MB)\n", "peak memory (max RSS)", peakMegabytes());
    return 0;
}

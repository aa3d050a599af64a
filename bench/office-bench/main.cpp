// office-bench: what the EDP office waits for on a big PAYROLL file (10,000
// employees, 2,000,000 punches): a month's time sheet for everyone computed and
// written as CSV, the same for a month and a quarter without punches (everyone
// absent on every date), one employee's year, the punch list's first page, peak memory.
#include "database/admin/SqlPayrollAdministration.h"
#include "database/embedded/EmbeddedConnection.h"
#include "office/OfficeExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// This process's processor time: on a shared machine it says what the wall clock cannot.
qint64 cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: office-bench BIG.db   (made by dtr-bigdb)\n");
        return 2;
    }
    auto opened = EmbeddedConnection::open(QString::fromLocal8Bit(argv[1]), QStringLiteral("office-bench"));
    if (!opened.ok()) {
        std::fprintf(stderr, "office-bench: %s\n", qPrintable(opened.status.description()));
        return 1;
    }
    SqlPayrollAdministration admin(*opened.value, DatabaseSettings::Kind::Embedded);
    const auto newest = opened.value->query(QStringLiteral("SELECT max(TransDate), count(*) FROM tbcHandPunch"), {});
    const auto someone = opened.value->query(QStringLiteral("SELECT empnum FROM tbpMaster ORDER BY empnum LIMIT 1"), {});
    if (!newest.ok() || !someone.ok() || newest.value.isNull(0, 0)) {
        std::fprintf(stderr, "office-bench: the file holds no punches\n");
        return 1;
    }
    const QDate last = QDate::fromString(newest.value.value(0, 0).toString().left(10), Qt::ISODate);
    std::printf("punches in the file: %lld, newest %s\n", newest.value.value(0, 1).toLongLong(),
                qPrintable(last.toString(Qt::ISODate)));
    QTemporaryDir dir;

    // 1 % of the month's punches corrected (each replaced by one two minutes later), made once
    // in the file: the time sheet reads the punches with the corrections in effect.
    const QString monthStart = last.addDays(-31).toString(Qt::ISODate);
    const QString monthEnd = last.addDays(1).toString(Qt::ISODate);
    const DbStatus corrected = opened.value->inTransaction([&] {
        return opened.value
            ->query(QStringLiteral("INSERT INTO tbcPunchCorrection (Kind, empnum, HandPunchId, PunchDate, TransDate, "
                                   "TransType, Reason, CreatedBy, CreatedOn) SELECT 'replace', empnum, id, TransDate, "
                                   "datetime(TransDate, '+2 minutes'), TransType, 'clock fixed', 'office-bench', "
                                   "'office-bench' FROM tbcHandPunch WHERE TransDate >= ? AND TransDate < ? "
                                   "AND id % 100 = 0 "
                                   "AND NOT EXISTS (SELECT 1 FROM tbcPunchCorrection WHERE CreatedBy = 'office-bench')"),
                    {monthStart, monthEnd})
            .status;
    });
    const auto corrections = opened.value->query(QStringLiteral("SELECT count(*) FROM tbcPunchCorrection"), {});
    if (!corrected.ok() || !corrections.ok()) {
        std::fprintf(stderr, "office-bench: %s\n", qPrintable(corrected.description()));
        return 1;
    }
    std::printf("corrections in the file: %lld\n", corrections.value.value(0, 0).toLongLong());

    // A month for everyone, computed and written as CSV.
    QElapsedTimer timer;
    timer.start();
    qint64 cpu = cpuMilliseconds();
    const PunchFilter month{last.addDays(-30), last, {}, {}};
    const auto sheet = OfficeExport::timeSheet(admin, month);
    const qint64 computed = timer.elapsed();
    const DbStatus written = OfficeExport::toFile(dir.filePath(QStringLiteral("month.csv")), [&](QIODevice &out) {
        return OfficeExport::writeTimeSheetCsv(sheet.value, out);
    });
    const qint64 monthMs = timer.elapsed();
    if (!sheet.ok() || !written.ok()) {
        std::fprintf(stderr, "office-bench: %s%s\n", qPrintable(sheet.status.description()),
                     qPrintable(written.description()));
        return 1;
    }
    qint64 days = 0, absent = 0;
    for (const TimeSheetEmployee &e : sheet.value) {
        days += e.days.size();
        absent += e.absentDays;
    }
    std::printf("month time sheet, everyone (%lld employees, %lld days, %lld absent) computed %lld ms, with CSV %lld ms "
                "(target < 2000; processor %lld ms)\n",
                qint64(sheet.value.size()), days, absent, computed, monthMs, cpuMilliseconds() - cpu);

    // Everyone absent: after the newest punch, a month and a quarter (the time should grow with the days).
    for (const int length : {31, 92}) {
        timer.restart();
        cpu = cpuMilliseconds();
        const PunchFilter empty{last.addDays(1), last.addDays(length), {}, {}};
        const auto absentSheet = OfficeExport::timeSheet(admin, empty);
        const qint64 absentComputed = timer.elapsed();
        const DbStatus absentWritten = OfficeExport::toFile(dir.filePath(QStringLiteral("absent.csv")), [&](QIODevice &out) {
            return OfficeExport::writeTimeSheetCsv(absentSheet.value, out);
        });
        const qint64 absentMs = timer.elapsed();
        if (!absentSheet.ok() || !absentWritten.ok()) {
            std::fprintf(stderr, "office-bench: %s%s\n", qPrintable(absentSheet.status.description()),
                         qPrintable(absentWritten.description()));
            return 1;
        }
        qint64 absentDays = 0;
        for (const TimeSheetEmployee &e : absentSheet.value)
            absentDays += e.absentDays;
        std::printf("%d days without punches (%lld employees, %lld absent days) computed %lld ms, with CSV %lld ms "
                    "(processor %lld ms)\n",
                    length, qint64(absentSheet.value.size()), absentDays, absentComputed, absentMs,
                    cpuMilliseconds() - cpu);
    }

    // One employee's year.
    const QString empNum = someone.value.value(0, 0).toString();
    timer.restart();
    const auto year = OfficeExport::timeSheet(admin, {last.addDays(-364), last, empNum, {}});
    const qint64 yearMs = timer.elapsed();
    std::printf("one employee's year (%lld days) %lld ms (target < 50)\n",
                year.value.isEmpty() ? 0LL : qint64(year.value.first().days.size()), yearMs);

    // The punch list's first page over the whole history, and of one employee.
    timer.restart();
    const auto page = admin.punchPage({QDate(1900, 1, 1), last, {}, {}}, {}, 100);
    const qint64 pageMs = timer.elapsed();
    timer.restart();
    const auto next = admin.punchPage({QDate(1900, 1, 1), last, {}, {}}, page.value.next, 100);
    const qint64 nextMs = timer.elapsed();
    timer.restart();
    const auto own = admin.punchPage({QDate(1900, 1, 1), last, empNum, {}}, {}, 100);
    const qint64 ownMs = timer.elapsed();
    std::printf("punch list first page (%lld rows) %lld ms, next page %lld ms, one employee's first page %lld ms "
                "(target < 50)\n",
                qint64(page.value.rows.size()), pageMs, nextMs, ownMs);
    (void)next;
    (void)own;
    std::printf("peak memory %.0f MB (target < 300)\n", peakMegabytes());
    return 0;
}

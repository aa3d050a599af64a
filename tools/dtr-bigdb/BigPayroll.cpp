/*
 * Fills a new embedded payroll file with made-up data of a chosen size: departments, one terminal,
 * employees in both master tables, then hand punches going back day by day from yesterday. The
 * rows are computed from counters, and the punches reuse the employee numbers written before them.
 * The first failed insert ends the run with its error.
 */
#include "dtr-bigdb/BigPayroll.h"

#include "database/ControlCode.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/PunchDateFormat.h"
#include "dtr-admin/PortraitPainter.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Reads the query's last error, so it must be called before the query is used again.
DbStatus fail(const QSqlQuery &q)
{
    return DbStatus::failure(q.lastError().text());
}
} // namespace

DbStatus createBigPayroll(const QString &path, const BigPayrollSize &size,
                          const std::function<void(const QString &)> &progress)
{
    auto created = EmbeddedConnection::create(path, size.hostName);
    if (!created.ok())
        return created.status;
    QSqlDatabase db = created.value->database();
    QSqlQuery q(db);
    // Gives up SQLite's waits for the disk for speed; a power cut could damage the file. It must
    // precede the transaction, inside which SQLite does not change this setting.
    if (!q.exec(QStringLiteral("PRAGMA synchronous = OFF")))
        return fail(q);
    db.transaction();

    q.prepare(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES (?, ?)"));
    // Codes run from D00 to D19; the employees' e % 20 below relies on there being exactly 20.
    for (int d = 0; d < 20; ++d) {
        q.addBindValue(QStringLiteral("D%1").arg(d, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Department %1").arg(d + 1));
        if (!q.exec())
            return fail(q);
    }
    q.prepare(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T01')"));
    q.addBindValue(size.hostName);
    if (!q.exec())
        return fail(q);

    // A handful of portraits shared round, so the file stays modest.
    QList<QByteArray> portraits;
    for (int i = 0; i < 16; ++i)
        portraits << paintPortraitJpeg(i, QStringLiteral("BG"));
    for (const char *table : {"tbpMaster", "tbcMaster"}) {
        q.prepare(QStringLiteral("INSERT INTO %1 (empnum, MachineNum, Lastname, Firstname, MiddleName, "
                                 "DepartmentCode, Photo) VALUES (?, ?, ?, ?, ?, ?, ?)")
                      .arg(QLatin1String(table)));
        for (int e = 0; e < size.employees; ++e) {
            q.addBindValue(QString::number(100000 + e));
            q.addBindValue(QString::number(500000 + e));
            q.addBindValue(QStringLiteral("Last%1").arg(e));
            q.addBindValue(QStringLiteral("First%1").arg(e));
            // Every fifth employee gets a null middle name, so both cases occur.
            q.addBindValue(e % 5 == 0 ? QVariant() : QVariant(QStringLiteral("Middle")));
            // Employee 45 falls in D05.
            q.addBindValue(QStringLiteral("D%1").arg(e % 20, 2, 10, QLatin1Char('0')));
            q.addBindValue(portraits.at(e % portraits.size()));
            if (!q.exec())
                return fail(q);
        }
    }
    progress(QStringLiteral("employees %1").arg(size.employees));

    q.prepare(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                             "VALUES (?, ?, ?, ?, 'T01')"));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    qint64 written = 0;
    // Each day gives every employee two punches until the count is reached: with 100 employees,
    // 500 punches fill two days and half of a third.
    for (int day = 0; written < size.punches; ++day) {
        const QDate date = yesterday.addDays(-day);
        for (int e = 0; e < size.employees && written < size.punches; ++e) {
            for (int half = 0; half < 2 && written < size.punches; ++half) {
                const QString type = half == 0 ? QStringLiteral("1") : QStringLiteral("3");
                const QDateTime at(date, QTime(half == 0 ? 7 : 17, e % 60, (e * 7) % 60));
                // In at 7, out at 17, spread by employee: number 61 punches at 07:01:07 and
                // 17:01:07.
                q.addBindValue(QString::number(100000 + e));
                q.addBindValue(at.toString(PunchDateFormat::kStoredDateTime));
                q.addBindValue(type);
                // Made from the same type and time as the row stores, so the code matches its
                // punch.
                q.addBindValue(ControlCode::make(type, at));
                if (!q.exec())
                    return fail(q);
                ++written;
            }
        }
        // Commits after every ten days of punches, which keeps a single transaction from growing
        // with the whole file.
        if (day % 10 == 9) {
            progress(QStringLiteral("punches %1").arg(written));
            db.commit();
            db.transaction();
        }
    }
    if (!db.commit())
        return DbStatus::failure(db.lastError().text());
    progress(QStringLiteral("punches %1").arg(written));
    return DbStatus::success();
}

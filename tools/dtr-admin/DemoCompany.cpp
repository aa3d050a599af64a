/*
 * Writes an invented company into an open payroll database with prepared inserts on one query
 * object: departments, employees in both masters with their fingers, this computer's terminal row,
 * then punches. Names, gaps and clock times are computed from the employee's index, so they come
 * out the same on each run, while the punch dates follow the current day. Fingerprint records are
 * worked out in parallel before the first employee is inserted, and the punch loop reuses the
 * employee numbers that the employee loop gathered. The first failed statement ends the work with
 * the database's message.
 */
#include "dtr-admin/DemoCompany.h"

#include "database/ControlCode.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/PunchDateFormat.h"
#include "dtr-admin/DemoFingerprints.h"
#include "dtr-admin/PortraitPainter.h"

#include <QSqlError>
#include <QtConcurrent/QtConcurrentMap>
#include <QSqlQuery>

namespace {

// The table lengths matter: employee i takes last name i*7 mod 24 and first name i*3 mod 20.
// Neither step shares a factor with its length, so a pair comes back only after 120 employees and
// the 48 full names all differ. Employee 1, for instance, is Hernandez, Dante. A changed length
// needs this checked again.
const char *const kLastNames[] = {"Abaya", "Bautista", "Castillo", "Dizon", "Esguerra", "Fernandez", "Garcia",
                                  "Hernandez", "Ignacio", "Jimenez", "Katigbak", "Lopez", "Mendoza", "Navarro",
                                  "Ocampo", "Pascual", "Quiambao", "Reyes", "Santos", "Tolentino", "Umali",
                                  "Villanueva", "Yap", "Zamora"};
const char *const kFirstNames[] = {"Andrea", "Benjie", "Carmela", "Dante", "Elena", "Felix", "Gina", "Hector",
                                   "Irene", "Jomar", "Karen", "Leo", "Maricel", "Nestor", "Olive", "Paolo",
                                   "Rosa", "Samuel", "Teresa", "Victor"};
const char *const kMiddleNames[] = {"Aquino", "Cruz", "Dela Paz", "Lim", "Marquez", "Ramos", "Soriano", "Tan"};

struct Department
{
    const char *code;
    const char *description;
};
// Employees are dealt over these in turn by index. The code "XXX" must stay out of this table,
// since it stands for the unknown department.
const Department kDepartments[] = {{"ACC", "Accounting"},       {"HRD", "Human Resources"},
                                   {"MIS", "Information Systems"}, {"PRD", "Production"},
                                   {"WHS", "Warehouse"},        {"QAD", "Quality Assurance"}};

// Prefers the database's own message and falls back to Qt's combined text when the driver supplied
// none, so the status has a reason to show.
DbStatus fail(const QSqlQuery &q)
{
    return DbStatus::failure(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                     : q.lastError().databaseText());
}

} // namespace

DbStatus fillDemoCompany(EmbeddedConnection &connection, const std::function<void(const QString &)> &progress)
{
    // The embedded file keeps punch times as text, which is the one choice this overload makes for
    // its caller.
    return fillDemoCompany(connection.database(), connection.hostName(), PunchTimeColumn::Text, progress);
}

DbStatus fillDemoCompany(QSqlDatabase db, const QString &hostName, PunchTimeColumn punchTimes,
                         const std::function<void(const QString &)> &progress)
{
    QSqlQuery q(db);

    for (const Department &d : kDepartments) {
        q.prepare(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES (?, ?)"));
        q.addBindValue(QString::fromLatin1(d.code));
        q.addBindValue(QString::fromLatin1(d.description));
        if (!q.exec())
            return fail(q);
    }

    // Registering a finger means extracting its minutiae: done for all employees at once, on every core.
    QStringList fingerOwners;
    // Stops one short of the employee count: 47 numbers, 10201 to 10247. The employee loop
    // computes the same number from the same index, so the two formulas must change together.
    for (int i = 0; i + 1 < kDemoEmployeeCount; ++i)
        fingerOwners << QString::number(10201 + i);
    // The results keep the order of the input, which is why fingerRecords.at(i) below belongs to
    // employee i. The call blocks until the last one is done.
    const QList<QByteArrayList> fingerRecords = QtConcurrent::blockingMapped(fingerOwners, demoFingerprintRecords);

    QStringList empNums;
    for (int i = 0; i < kDemoEmployeeCount; ++i) {
        const QString empNum = QString::number(10201 + i);
        const QString machineNum = QString::number(5001 + i);
        const QString last = QString::fromLatin1(kLastNames[(i * 7) % std::size(kLastNames)]);
        const QString first = QString::fromLatin1(kFirstNames[(i * 3) % std::size(kFirstNames)]);
        // Every fifth has no middle name, every ninth an unknown department, every seventh no photo.
        const QVariant middle = i % 5 == 4 ? QVariant() : QVariant(QString::fromLatin1(kMiddleNames[i % std::size(kMiddleNames)]));
        const QString department = i % 9 == 8 ? QStringLiteral("XXX")
                                              : QString::fromLatin1(kDepartments[i % std::size(kDepartments)].code);
        const QVariant photo = i % 7 == 6 ? QVariant()
                                          : QVariant(paintPortraitJpeg(i, first.left(1) + last.left(1)));
        // A table name cannot be bound as a value, so it is put into the statement text; both
        // names are literals. Both masters receive identical values.
        for (const char *table : {"tbpMaster", "tbcMaster"}) {
            q.prepare(QStringLiteral("INSERT INTO %1 (empnum, MachineNum, Lastname, Firstname, MiddleName, "
                                     "DepartmentCode, Photo) VALUES (?, ?, ?, ?, ?, ?, ?)")
                          .arg(QLatin1String(table)));
            q.addBindValue(empNum);
            q.addBindValue(machineNum);
            q.addBindValue(last);
            q.addBindValue(first);
            q.addBindValue(middle);
            q.addBindValue(department);
            // A missing photo is bound as a null of the byte array type, so the driver is still
            // told that the column takes bytes.
            q.addBindValue(photo.isValid() ? photo : QVariant(QMetaType(QMetaType::QByteArray)));
            if (!q.exec())
                return fail(q);
        }
        // Every employee but the last has a registered finger: one shows "No registered fingerprint found!".
        if (i + 1 < kDemoEmployeeCount) {
            // Fingers are numbered from 1 in the order their records come.
            int finger = 0;
            for (const QByteArray &record : fingerRecords.at(i)) {
                q.prepare(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES (?, ?, ?)"));
                q.addBindValue(empNum);
                q.addBindValue(++finger);
                q.addBindValue(record);
                if (!q.exec())
                    return fail(q);
            }
        }
        empNums << empNum;
        // Reports after employees 12, 24, 36 and 48. An empty progress function is allowed and is
        // skipped.
        if ((i + 1) % 12 == 0 && progress)
            progress(QStringLiteral("employees %1/%2").arg(i + 1).arg(kDemoEmployeeCount));
    }

    q.prepare(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T01')"));
    q.addBindValue(hostName);
    if (!q.exec())
        return fail(q);

    // Three working days of punches for the first twenty employees.
    const QDate today = QDate::currentDate();
    // Goes from three days ago to yesterday, so the rows are inserted with the oldest day first
    // and today stays free of demo punches.
    for (int day = 3; day >= 1; --day) {
        const QDate date = today.addDays(-day);
        for (int e = 0; e < 20; ++e) {
            // The remainders keep each time valid: arrivals fall between 07:30 and 07:58,
            // departures between 17:00 and 17:49. Employee index 1 comes at 07:37:13 and leaves at
            // 17:11:17.
            const QDateTime in(date, QTime(7, 30 + (e * 7) % 29, (e * 13) % 60));
            const QDateTime out(date, QTime(17, (e * 11) % 50, (e * 17) % 60));
            for (const auto &[at, code] : {std::pair{in, QStringLiteral("1")}, std::pair{out, QStringLiteral("3")}}) {
                q.prepare(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                                         "VALUES (?, ?, ?, ?, 'T01')"));
                q.addBindValue(empNums.at(e));
                q.addBindValue(punchTimes == PunchTimeColumn::Text ? QVariant(at.toString(PunchDateFormat::kStoredDateTime))
                                                                   : QVariant(at));
                q.addBindValue(code);
                // The control code is made from the same type and time as the row itself, so a
                // change to either must reach this call too.
                q.addBindValue(ControlCode::make(code, at));
                if (!q.exec())
                    return fail(q);
            }
        }
    }
    if (progress)
        progress(QStringLiteral("punches of the last three days"));
    return DbStatus::success();
}

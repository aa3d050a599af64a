#include "dtr-admin/PayrollAdmin.h"

#include "database/embedded/EmbeddedConnection.h"
#include "dtr-admin/AdminTransaction.h"
#include "dtr-admin/CsvReader.h"
#include "dtr-admin/DemoCompany.h"
#include "dtr-admin/FingerEnrolment.h"
#include "office/EmployeePhoto.h"
#include "office/ExportFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTextStream>

namespace {

QString errorOf(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    return (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
}

} // namespace

PayrollAdmin::PayrollAdmin(QString databasePath, QString hostName, Progress progress)
    : m_path(std::move(databasePath)), m_hostName(std::move(hostName)), m_progress(std::move(progress))
{
}

void PayrollAdmin::report(const QString &message) const
{
    if (m_progress)
        m_progress(message);
}

DbStatus PayrollAdmin::createAside(const std::function<DbStatus(EmbeddedConnection &)> &fill)
{
    if (QFileInfo::exists(m_path))
        return DbStatus::failure(QStringLiteral("%1 already exists; nothing was changed.").arg(m_path));
    const QFileInfo target(m_path);
    if (!target.dir().exists())
        return DbStatus::failure(QStringLiteral("The folder %1 does not exist.").arg(target.dir().path()));

    // Built under another name and moved into place when complete.
    const QString partial = m_path + QStringLiteral(".partial-%1").arg(QCoreApplication::applicationPid());
    DbStatus status;
    {
        auto created = EmbeddedConnection::create(partial, m_hostName);
        if (!created.ok()) {
            status = created.status;
        } else if (!restrictToOwner(partial)) {
            // Templates and photos are for the owner's eyes only: readable by every local user is no option.
            status = DbStatus::failure(QStringLiteral("Cannot make %1 readable by its owner only.").arg(partial));
        } else {
            for (const QString &side : {QStringLiteral("-wal"), QStringLiteral("-shm")})
                if (QFileInfo::exists(partial + side))
                    restrictToOwner(partial + side);
            status = inTransaction(created.value->database(), [&] { return fill(*created.value); });
            if (status.ok()) {
                QSqlQuery checkpoint(created.value->database());
                checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            }
        }
    }
    if (status.ok() && !QFile::rename(partial, m_path))
        status = DbStatus::failure(QStringLiteral("Cannot move the new database to %1.").arg(m_path));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(partial + suffix);
    return status;
}

DbStatus PayrollAdmin::init()
{
    return createAside([](EmbeddedConnection &) { return DbStatus::success(); });
}

DbStatus PayrollAdmin::demo()
{
    return createAside([this](EmbeddedConnection &connection) { return fillDemoCompany(connection, m_progress); });
}

DbStatus PayrollAdmin::addTerminal(const QString &host, const QString &saveAs)
{
    if (host.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("The host name is empty."));
    auto opened = EmbeddedConnection::open(m_path, m_hostName);
    if (!opened.ok())
        return opened.status;
    return inTransaction(opened.value->database(), [&] {
        QSqlQuery q(opened.value->database());
        q.prepare(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, ?)"));
        q.addBindValue(host.trimmed());
        q.addBindValue(saveAs);
        return q.exec() ? DbStatus::success() : DbStatus::failure(errorOf(q));
    });
}

namespace {

constexpr int kNameWidth = 100;
constexpr int kCodeWidth = 20;

// The line (1-based) of every line of bytes that is not valid UTF-8.
QList<int> badUtf8Lines(const QByteArray &bytes)
{
    QList<int> lines;
    const QList<QByteArray> rawLines = bytes.split('\n');
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)decoder.decode(rawLines.at(i)).operator QString();
        if (decoder.hasError())
            lines << int(i + 1);
    }
    return lines;
}

// The photo file named in the CSV: relative to its folder and inside it.
DbResult<QByteArray> photoInFolder(const QDir &folder, const QString &name)
{
    auto fail = [&](const QString &why) { return DbResult<QByteArray>::failure(QStringLiteral("photo %1: %2").arg(name, why)); };
    if (QDir::isAbsolutePath(name))
        return fail(QStringLiteral("must be a path relative to the CSV file's folder"));
    const QString path = folder.absoluteFilePath(name);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return fail(QStringLiteral("no such file"));
    const QString root = folder.canonicalPath() + QLatin1Char('/');
    if (!canonical.startsWith(root))
        return fail(QStringLiteral("outside the CSV file's folder"));
    auto photo = EmployeePhoto::fromFile(canonical);
    if (!photo.ok())
        return fail(photo.status.description().section(QStringLiteral(": "), -1));
    return photo;
}

} // namespace

DbStatus PayrollAdmin::importEmployees(const QString &csvPath, const QString &table, bool skipBadRows)
{
    QStringList tables;
    if (table == QLatin1String("both"))
        tables = {QStringLiteral("tbpMaster"), QStringLiteral("tbcMaster")};
    else if (table == QLatin1String("tbpMaster") || table == QLatin1String("tbcMaster"))
        tables = {table};
    else
        return DbStatus::failure(QStringLiteral("--table must be tbpMaster, tbcMaster or both, not \"%1\".").arg(table));

    QFile file(csvPath);
    if (!QFileInfo(csvPath).isFile())
        return DbStatus::failure(QStringLiteral("%1: not a regular file.").arg(csvPath));
    if (!file.open(QIODevice::ReadOnly))
        return DbStatus::failure(QStringLiteral("%1: %2").arg(csvPath, file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A file in another encoding would be stored with replacement characters.
    const QList<int> badLines = badUtf8Lines(bytes);
    if (!badLines.isEmpty()) {
        QStringList numbers;
        for (int line : badLines)
            numbers << QString::number(line);
        return DbStatus::failure(QStringLiteral("%1: not UTF-8 text on line(s) %2; save the file as UTF-8. "
                                                "Nothing was imported.").arg(csvPath, numbers.join(QStringLiteral(", "))));
    }
    const CsvParseResult csv = parseCsv(QString::fromUtf8(bytes));
    if (!csv.ok())
        return DbStatus::failure(QStringLiteral("%1: %2").arg(csvPath, csv.error));
    if (csv.records.isEmpty())
        return DbStatus::failure(QStringLiteral("%1: no header row.").arg(csvPath));

    const QStringList known = {QStringLiteral("empnum"), QStringLiteral("Lastname"), QStringLiteral("Firstname"),
                               QStringLiteral("MiddleName"), QStringLiteral("DepartmentCode"),
                               QStringLiteral("MachineNum"), QStringLiteral("Photo")};
    QHash<QString, int> columnOf;
    QStringList present;
    const QStringList header = csv.records.first();
    for (int i = 0; i < header.size(); ++i) {
        const QString name = header.at(i).trimmed();
        auto match = std::find_if(known.begin(), known.end(),
                                  [&](const QString &k) { return k.compare(name, Qt::CaseInsensitive) == 0; });
        if (match == known.end())
            return DbStatus::failure(QStringLiteral("%1: unknown column \"%2\"; known: %3.")
                                         .arg(csvPath, name, known.join(QStringLiteral(", "))));
        if (columnOf.contains(*match))
            return DbStatus::failure(QStringLiteral("%1: the header names the column %2 twice.").arg(csvPath, *match));
        columnOf.insert(*match, i);
        present << *match;
    }
    if (!columnOf.contains(QStringLiteral("empnum")))
        return DbStatus::failure(QStringLiteral("%1: the header has no empnum column.").arg(csvPath));

    auto opened = EmbeddedConnection::open(m_path, m_hostName);
    if (!opened.ok())
        return opened.status;
    QSet<QString> departments;
    {
        QSqlQuery q(opened.value->database());
        if (!q.exec(QStringLiteral("SELECT Code FROM tbcDepartment")))
            return DbStatus::failure(errorOf(q));
        while (q.next())
            departments.insert(q.value(0).toString());
    }
    const QDir csvFolder = QFileInfo(csvPath).absoluteDir();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));

    // Every row is checked before anything is written.
    struct Row
    {
        int line;
        QHash<QString, QVariant> values;
    };
    QList<Row> rows;
    QStringList problems;
    QSet<QString> seen;
    for (int r = 1; r < csv.records.size(); ++r) {
        const QStringList &record = csv.records.at(r);
        const int line = csv.lines.at(r);
        auto refuse = [&](const QString &why) { problems << QStringLiteral("line %1: %2").arg(line).arg(why); };
        if (record.size() != header.size()) {
            refuse(QStringLiteral("%1 fields, the header has %2").arg(record.size()).arg(header.size()));
            continue;
        }
        Row row{line, {}};
        for (const QString &column : std::as_const(present)) {
            const QString value = record.at(columnOf.value(column)).trimmed();
            row.values.insert(column, value.isEmpty() ? QVariant() : QVariant(value));
        }
        const QString empNum = row.values.value(QStringLiteral("empnum")).toString();
        if (empNum.isEmpty()) {
            refuse(QStringLiteral("the employee number is missing"));
            continue;
        }
        if (!digits.match(empNum).hasMatch()) {
            refuse(QStringLiteral("the employee number \"%1\" is not 1 to 10 digits").arg(empNum));
            continue;
        }
        if (seen.contains(empNum)) {
            refuse(QStringLiteral("employee %1 appears twice").arg(empNum));
            continue;
        }
        seen.insert(empNum);
        bool good = true;
        for (const QString &column : std::as_const(present)) {
            const int width = column.endsWith(QLatin1String("name"), Qt::CaseInsensitive) ? kNameWidth : kCodeWidth;
            if (column != QLatin1String("Photo") && row.values.value(column).toString().size() > width) {
                refuse(QStringLiteral("%1 is longer than %2 characters").arg(column).arg(width));
                good = false;
            }
        }
        const QString department = row.values.value(QStringLiteral("DepartmentCode")).toString();
        if (!department.isEmpty() && !departments.contains(department)) {
            refuse(QStringLiteral("the department %1 does not exist; add it first").arg(department));
            good = false;
        }
        const QString photoFile = row.values.value(QStringLiteral("Photo")).toString();
        if (good && !photoFile.isEmpty()) {
            const auto photo = photoInFolder(csvFolder, photoFile);
            if (!photo.ok()) {
                refuse(photo.status.description());
                good = false;
            } else {
                row.values.insert(QStringLiteral("Photo"), photo.value);
            }
        } else if (columnOf.contains(QStringLiteral("Photo"))) {
            row.values.insert(QStringLiteral("Photo"), QVariant(QMetaType(QMetaType::QByteArray)));
        }
        if (good)
            rows << row;
    }
    if (!problems.isEmpty() && !skipBadRows)
        return DbStatus::failure(QStringLiteral("%1: nothing was imported:\n  %2")
                                     .arg(csvPath, problems.join(QStringLiteral("\n  "))));
    for (const QString &problem : std::as_const(problems))
        report(QStringLiteral("%1 %2 (left out)").arg(csvPath, problem));

    // Only the columns of the header are written: a column that is absent keeps what is stored.
    QStringList updates;
    for (const QString &column : std::as_const(present))
        if (column != QLatin1String("empnum"))
            updates << QStringLiteral("%1 = excluded.%1").arg(column);
    const QString conflict = updates.isEmpty() ? QStringLiteral("DO NOTHING")
                                               : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    QStringList marks;
    for (qsizetype i = 0; i < present.size(); ++i)
        marks << QStringLiteral("?");

    return inTransaction(opened.value->database(), [&]() -> DbStatus {
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const Row &row = rows.at(r);
            for (const QString &t : std::as_const(tables)) {
                QSqlQuery q(opened.value->database());
                q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(empnum) %4")
                              .arg(t, present.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), conflict));
                for (const QString &column : std::as_const(present)) {
                    QVariant value = row.values.value(column);
                    // Names are never NULL: a missing one is empty text.
                    if ((column == QLatin1String("Lastname") || column == QLatin1String("Firstname")) && !value.isValid())
                        value = QString(QLatin1String(""));
                    q.addBindValue(value);
                }
                if (!q.exec())
                    return DbStatus::failure(QStringLiteral("%1 line %2: %3").arg(csvPath).arg(row.line).arg(errorOf(q)));
            }
            if ((r + 1) % 1000 == 0)
                report(QStringLiteral("employees %1/%2").arg(r + 1).arg(rows.size()));
        }
        report(QStringLiteral("%1 employees imported").arg(rows.size()));
        return DbStatus::success();
    });
}

DbStatus PayrollAdmin::enrollFingerprints(const QString &empNum, const QStringList &imageFiles)
{
    // Every image is turned into a record before anything is written.
    QByteArrayList records;
    for (const QString &file : imageFiles) {
        const DbResult<QByteArray> record = enrolmentRecordFromFile(file);
        if (!record.ok())
            return record.status;
        records << record.value;
    }
    auto opened = EmbeddedConnection::open(m_path, m_hostName);
    if (!opened.ok())
        return opened.status;
    return inTransaction(opened.value->database(), [&]() -> DbStatus {
        QSqlDatabase db = opened.value->database();
        QSqlQuery known(db);
        known.prepare(QStringLiteral("SELECT (SELECT count(*) FROM tbpMaster WHERE empnum = ?) + "
                                     "(SELECT count(*) FROM tbcMaster WHERE empnum = ?), "
                                     "(SELECT coalesce(max(FingerIndex), 0) FROM tbcFingerPrint WHERE empnum = ?)"));
        known.addBindValue(empNum);
        known.addBindValue(empNum);
        known.addBindValue(empNum);
        if (!known.exec() || !known.next())
            return DbStatus::failure(errorOf(known));
        if (known.value(0).toInt() == 0)
            return DbStatus::failure(QStringLiteral("Employee %1 is not in the employee masters.").arg(empNum));
        int finger = known.value(1).toInt();
        for (const QByteArray &record : std::as_const(records)) {
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES (?, ?, ?)"));
            insert.addBindValue(empNum);
            insert.addBindValue(++finger);
            insert.addBindValue(record);
            if (!insert.exec())
                return DbStatus::failure(errorOf(insert));
        }
        report(QStringLiteral("%1 fingerprint(s) registered for employee %2").arg(records.size()).arg(empNum));
        return DbStatus::success();
    });
}

#include "PayrollAdmin.h"

#include "CsvReader.h"
#include "AdminTransaction.h"
#include "DemoCompany.h"
#include "EmbeddedConnection.h"
#include "FingerEnrolment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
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
        } else {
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

DbStatus PayrollAdmin::importEmployees(const QString &csvPath, const QString &table)
{
    QStringList tables;
    if (table == QLatin1String("both"))
        tables = {QStringLiteral("tbpMaster"), QStringLiteral("tbcMaster")};
    else if (table == QLatin1String("tbpMaster") || table == QLatin1String("tbcMaster"))
        tables = {table};
    else
        return DbStatus::failure(QStringLiteral("--table must be tbpMaster, tbcMaster or both, not \"%1\".").arg(table));

    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        return DbStatus::failure(QStringLiteral("%1: %2").arg(csvPath, file.errorString()));
    const CsvParseResult csv = parseCsv(QString::fromUtf8(file.readAll()));
    if (!csv.ok())
        return DbStatus::failure(QStringLiteral("%1: %2").arg(csvPath, csv.error));
    if (csv.records.isEmpty())
        return DbStatus::failure(QStringLiteral("%1: no header row.").arg(csvPath));

    const QStringList known = {QStringLiteral("empnum"), QStringLiteral("Lastname"), QStringLiteral("Firstname"),
                               QStringLiteral("MiddleName"), QStringLiteral("DepartmentCode"),
                               QStringLiteral("MachineNum"), QStringLiteral("Photo")};
    QHash<QString, int> columnOf;
    const QStringList header = csv.records.first();
    for (int i = 0; i < header.size(); ++i) {
        const QString name = header.at(i).trimmed();
        auto match = std::find_if(known.begin(), known.end(),
                                  [&](const QString &k) { return k.compare(name, Qt::CaseInsensitive) == 0; });
        if (match == known.end())
            return DbStatus::failure(QStringLiteral("%1: unknown column \"%2\"; known: %3.")
                                         .arg(csvPath, name, known.join(QStringLiteral(", "))));
        columnOf.insert(*match, i);
    }
    if (!columnOf.contains(QStringLiteral("empnum")))
        return DbStatus::failure(QStringLiteral("%1: the header has no empnum column.").arg(csvPath));

    auto opened = EmbeddedConnection::open(m_path, m_hostName);
    if (!opened.ok())
        return opened.status;
    const QDir csvFolder = QFileInfo(csvPath).dir();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));

    return inTransaction(opened.value->database(), [&]() -> DbStatus {
        QSet<QString> seen;
        const int total = int(csv.records.size()) - 1;
        for (int r = 1; r < csv.records.size(); ++r) {
            const QStringList &record = csv.records.at(r);
            const int line = csv.lines.at(r);
            if (record.size() != header.size())
                return DbStatus::failure(QStringLiteral("%1 line %2: %3 fields, the header has %4.")
                                             .arg(csvPath).arg(line).arg(record.size()).arg(header.size()));
            auto field = [&](const QString &name) -> QVariant {
                if (!columnOf.contains(name))
                    return {};
                const QString value = record.at(columnOf.value(name)).trimmed();
                return value.isEmpty() ? QVariant() : QVariant(value);
            };
            const QString empNum = field(QStringLiteral("empnum")).toString();
            if (!digits.match(empNum).hasMatch())
                return DbStatus::failure(QStringLiteral("%1 line %2: the employee number \"%3\" is not 1 to 10 digits.")
                                             .arg(csvPath).arg(line).arg(empNum));
            if (seen.contains(empNum))
                return DbStatus::failure(QStringLiteral("%1 line %2: employee %3 appears twice.")
                                             .arg(csvPath).arg(line).arg(empNum));
            seen.insert(empNum);
            QVariant photo;
            const QString photoFile = field(QStringLiteral("Photo")).toString();
            if (!photoFile.isEmpty()) {
                QFile picture(csvFolder.absoluteFilePath(photoFile));
                if (!picture.open(QIODevice::ReadOnly))
                    return DbStatus::failure(QStringLiteral("%1 line %2: photo %3: %4")
                                                 .arg(csvPath).arg(line).arg(photoFile, picture.errorString()));
                photo = picture.readAll();
            }
            for (const QString &t : tables) {
                QSqlQuery q(opened.value->database());
                q.prepare(QStringLiteral(
                              "INSERT INTO %1 (empnum, MachineNum, Lastname, Firstname, MiddleName, DepartmentCode, Photo) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(empnum) DO UPDATE SET MachineNum = excluded.MachineNum, "
                              "Lastname = excluded.Lastname, Firstname = excluded.Firstname, "
                              "MiddleName = excluded.MiddleName, DepartmentCode = excluded.DepartmentCode, "
                              "Photo = excluded.Photo")
                              .arg(t));
                q.addBindValue(empNum);
                q.addBindValue(field(QStringLiteral("MachineNum")));
                // Names are never NULL: a missing one is empty text.
                q.addBindValue(QString(QLatin1String("")) + field(QStringLiteral("Lastname")).toString());
                q.addBindValue(QString(QLatin1String("")) + field(QStringLiteral("Firstname")).toString());
                q.addBindValue(field(QStringLiteral("MiddleName")));
                q.addBindValue(field(QStringLiteral("DepartmentCode")));
                q.addBindValue(photo);
                if (!q.exec())
                    return DbStatus::failure(QStringLiteral("%1 line %2: %3").arg(csvPath).arg(line).arg(errorOf(q)));
            }
            if (r % 1000 == 0)
                report(QStringLiteral("employees %1/%2").arg(r).arg(total));
        }
        report(QStringLiteral("%1 employees imported").arg(total));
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

DbStatus PayrollAdmin::writePunches(QTextStream &out, const QString &empNum)
{
    auto opened = EmbeddedConnection::open(m_path, m_hostName);
    if (!opened.ok())
        return opened.status;
    QSqlQuery q(opened.value->database());
    q.setForwardOnly(true);
    QString text = QStringLiteral("SELECT empnum, TransDate, TransType, ControlCode, Terminal, EntryDate FROM tbcHandPunch ");
    if (!empNum.isEmpty())
        text += QStringLiteral("WHERE empnum = ? ");
    text += QStringLiteral("ORDER BY TransDate DESC, id DESC");
    q.prepare(text);
    if (!empNum.isEmpty())
        q.addBindValue(empNum);
    if (!q.exec())
        return DbStatus::failure(errorOf(q));
    out << "empnum,TransDate,TransType,ControlCode,Terminal,EntryDate\n";
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 6; ++i)
            fields << csvField(q.value(i).toString());
        out << fields.join(QLatin1Char(',')) << '\n';
    }
    return DbStatus::success();
}

/*
 * Creates and fills the payroll database in an embedded file: a new empty or demo database,
 * terminals, employees imported from CSV, and fingerprints. The public operations open the file
 * anew from the stored path and host name, so no connection is kept between calls, and they answer
 * with a DbStatus. A new database is built under a temporary name and renamed at the end. The
 * import first stages checked rows in temporary tables, then writes them to the masters in short
 * locked steps, with undoImport to take finished steps back. All but init and addTerminal pass
 * progress through the same callback.
 */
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
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

namespace {

// Prefers the database's own text, because QSqlError::text() may put the driver's wording around
// it; text() is the fallback when the database gave none.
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

// The callback may be empty; the messages are then dropped.
void PayrollAdmin::report(const QString &message) const
{
    if (m_progress)
        m_progress(message);
}

// Creates the database at m_path, with fill adding the content inside one transaction. The file
// gets its final name only after everything succeeded, so a failure in between leaves nothing at
// m_path. Refuses to run when m_path exists or its folder does not.
DbStatus PayrollAdmin::createAside(const std::function<DbStatus(EmbeddedConnection &)> &fill)
{
    if (QFileInfo::exists(m_path))
        return DbStatus::failure(QStringLiteral("%1 already exists; nothing was changed.").arg(m_path));
    const QFileInfo target(m_path);
    if (!target.dir().exists())
        return DbStatus::failure(QStringLiteral("The folder %1 does not exist.").arg(target.dir().path()));

    // Built under another name and moved into place when complete.
    const QString partial = m_path + QStringLiteral(".partial-%1").arg(QCoreApplication::applicationPid());
    // Declared outside the block below because it must outlive the connection: created goes out of
    // scope at the block's end, before the file is renamed or removed.
    DbStatus status;
    {
        auto created = EmbeddedConnection::create(partial, m_hostName);
        if (!created.ok()) {
            status = created.status;
        } else if (!restrictToOwner(partial)) {
            // Templates and photos are for the owner's eyes only: readable by every local user is no option.
            status = DbStatus::failure(QStringLiteral("Cannot make %1 readable by its owner only.").arg(partial));
        } else {
            // The side files carry pages of the same database, so those that already exist get the
            // same restriction before fill writes any content.
            for (const QString &side : {QStringLiteral("-wal"), QStringLiteral("-shm")})
                if (QFileInfo::exists(partial + side))
                    restrictToOwner(partial + side);
            status = inTransaction(created.value->database(), [&] { return fill(*created.value); });
            if (status.ok()) {
                // Only the main file is renamed and the side files are deleted below, so what the
                // write-ahead log still holds has to be moved into the main file first.
                QSqlQuery checkpoint(created.value->database());
                checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            }
        }
    }
    // QFile::rename does not overwrite: if a file appeared at m_path since the check at the top,
    // it stays as it is and the call fails.
    if (status.ok() && !QFile::rename(partial, m_path))
        status = DbStatus::failure(QStringLiteral("Cannot move the new database to %1.").arg(m_path));
    // Runs after success and failure alike. After a successful rename the partial name no longer
    // exists and its removal does nothing; after a failure this clears away the half-built
    // database with its side files.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(partial + suffix);
    return status;
}

// Nothing to fill: the result is the database just as EmbeddedConnection::create leaves it.
DbStatus PayrollAdmin::init()
{
    return createAside([](EmbeddedConnection &) { return DbStatus::success(); });
}

DbStatus PayrollAdmin::demo()
{
    return createAside([this](EmbeddedConnection &connection) { return fillDemoCompany(connection, m_progress); });
}

// The host name is trimmed both for the check and for the insert, so a name of blanks only is
// refused; saveAs is stored as given.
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

// The photo file named in the CSV: relative to its folder and inside it.
DbResult<QByteArray> photoInFolder(const QDir &folder, const QString &name)
{
    auto fail = [&](const QString &why) { return DbResult<QByteArray>::failure(QStringLiteral("photo %1: %2").arg(name, why)); };
    if (QDir::isAbsolutePath(name))
        return fail(QStringLiteral("must be a path relative to the CSV file's folder"));
    // canonicalFilePath resolves links and ".." and is empty for a file that does not exist.
    // Testing the resolved path means that neither "../x.jpg" nor a link inside the folder can
    // lead to a file outside it.
    const QString path = folder.absoluteFilePath(name);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return fail(QStringLiteral("no such file"));
    // The closing slash keeps sibling folders out: with the root "/data/in/", the file
    // "/data/in-old/a.jpg" does not match, though it begins with "/data/in".
    const QString root = folder.canonicalPath() + QLatin1Char('/');
    if (!canonical.startsWith(root))
        return fail(QStringLiteral("outside the CSV file's folder"));
    auto photo = EmployeePhoto::fromFile(canonical);
    // Keeps only the text after the last ": ", since fail already puts the photo's name in front:
    // "a: b: c" becomes "c".
    if (!photo.ok())
        return fail(photo.status.description().section(QStringLiteral(": "), -1));
    return photo;
}

// An employee number of 1 to 10 digits as one integer: its value and its number of digits (a
// leading zero makes another number), so that a file's numbers are told apart in little memory.
quint64 numberKey(const QString &digits)
{
    // Ten digits stay below 2^34, so the value never reaches bit 40, where the length begins. "7"
    // gives length 1 and value 7, "007" length 3 and value 7: two different keys. Text with
    // anything but digits would convert to 0, so callers must check it first.
    return (quint64(digits.size()) << 40) | digits.toULongLong();
}

// Runs sql with the values bound in order.
DbStatus execBound(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return DbStatus::failure(errorOf(q));
    for (const QVariant &value : values)
        q.addBindValue(value);
    return q.exec() ? DbStatus::success() : DbStatus::failure(errorOf(q));
}

QString joinedLines(const QList<int> &lines)
{
    QStringList numbers;
    for (int line : lines)
        numbers << QString::number(line);
    return numbers.join(QStringLiteral(", "));
}

} // namespace

// Imports the CSV into one master or both. The order is: check the header, check and stage every
// row, decide whether problems stop the import, sort the staged rows, then write them in steps.
// Nothing in the masters is touched before the writing steps, so every earlier return leaves them
// as they were. With skipBadRows, faulty rows are reported and left out; faults of the file as a
// whole, such as bad UTF-8 or a CSV error, still stop everything.
DbStatus PayrollAdmin::importEmployees(const QString &csvPath, const QString &table, bool skipBadRows)
{
    // The table names are put into SQL text further down, where a name cannot be a bound value, so
    // only these two fixed names are let through.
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
    // Read one record at a time: the memory needed does not grow with the file.
    CsvReader csv(&file);
    // next() returns false at the end of the data as well as on an error; error() tells the two
    // apart. The same holds for the row loop, which is why error() is looked at again after it.
    if (!csv.next())
        return DbStatus::failure(QStringLiteral("%1: %2").arg(csvPath, csv.error().isEmpty() ? QStringLiteral("no header row.")
                                                                                              : csv.error()));

    const QStringList known = {QStringLiteral("empnum"), QStringLiteral("Lastname"), QStringLiteral("Firstname"),
                               QStringLiteral("MiddleName"), QStringLiteral("DepartmentCode"),
                               QStringLiteral("MachineNum"), QStringLiteral("Photo")};
    // columnOf gives the position of a column in a CSV record; present lists the columns in the
    // file's order. The staged values, the column list in the SQL and the bound values all follow
    // the order of present.
    QHash<QString, int> columnOf;
    QStringList present;
    // Kept as a copy, because the reader moves on to other records while the header's size is
    // still needed to check each row.
    const QStringList header = csv.record();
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
        // Takes the spelling of the known list, not the file's: these names go into SQL text and
        // are compared case-sensitively below, so a header "photo" must become "Photo".
        present << *match;
    }
    if (!columnOf.contains(QStringLiteral("empnum")))
        return DbStatus::failure(QStringLiteral("%1: the header has no empnum column.").arg(csvPath));

    auto opened = EmbeddedConnection::open(m_path, m_hostName);
    if (!opened.ok())
        return opened.status;
    QSqlDatabase db = opened.value->database();
    // Loaded once so that a row's department is checked without a query. The list can be out of
    // date by the time of writing, so each writing step checks again.
    QSet<QString> departments;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT Code FROM tbcDepartment")))
            return DbStatus::failure(errorOf(q));
        while (q.next())
            departments.insert(q.value(0).toString());
    }

    // Every row is checked, and its photo made, before the database is locked: the good rows wait
    // in a table of this connection's temporary database (a file of its own, gone with the
    // connection), which takes no lock on the PAYROLL file while it is filled.
    const QString columns = present.join(QStringLiteral(", "));
    QStringList marks;
    // Runs one past the number of columns because the line number is bound first: three columns
    // need four marks.
    for (qsizetype i = 0; i <= present.size(); ++i)
        marks << QStringLiteral("?");
    {
        QSqlQuery make(db);
        if (!make.exec(QStringLiteral("CREATE TEMP TABLE import_rows (line INTEGER NOT NULL, empnum TEXT NOT NULL, "
                                      "MachineNum TEXT, Lastname TEXT, Firstname TEXT, MiddleName TEXT, "
                                      "DepartmentCode TEXT, Photo BLOB)")))
            return DbStatus::failure(errorOf(make));
    }
    // One transaction around all the staging inserts; otherwise SQLite would commit each row by
    // itself.
    if (!db.transaction())
        return DbStatus::failure(db.lastError().text());
    QSqlQuery stage(db);
    if (!stage.prepare(QStringLiteral("INSERT INTO temp.import_rows (line, %1) VALUES (%2)")
                           .arg(columns, marks.join(QStringLiteral(", ")))))
        return DbStatus::failure(errorOf(stage));

    const QDir csvFolder = QFileInfo(csvPath).absoluteDir();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    QStringList problems;
    QSet<quint64> seen;
    qint64 staged = 0;
    while (csv.next()) {
        const QStringList &record = csv.record();
        const int line = csv.recordLine();
        auto refuse = [&](const QString &why) { problems << QStringLiteral("line %1: %2").arg(line).arg(why); };
        if (record.size() != header.size()) {
            refuse(QStringLiteral("%1 fields, the header has %2").arg(record.size()).arg(header.size()));
            continue;
        }
        QVariantList values;
        for (const QString &column : std::as_const(present)) {
            const QString value = record.at(columnOf.value(column)).trimmed();
            // Names are never NULL: a missing one is empty text.
            const bool name = column == QLatin1String("Lastname") || column == QLatin1String("Firstname");
            // An empty cell outside the two name columns becomes NULL, and for an employee already
            // stored the update then clears that column. To keep stored values, the column has to
            // be left out of the file altogether.
            if (!value.isEmpty())
                values << value;
            else
                values << (name ? QVariant(QString(QLatin1String(""))) : QVariant());
        }
        const QString empNum = values.at(present.indexOf(QStringLiteral("empnum"))).toString();
        if (empNum.isEmpty()) {
            refuse(QStringLiteral("the employee number is missing"));
            continue;
        }
        // This must come before numberKey, which counts on 1 to 10 ASCII digits. Leading zeros are
        // kept, so "007" and "7" are two employees.
        if (!digits.match(empNum).hasMatch()) {
            refuse(QStringLiteral("the employee number \"%1\" is not 1 to 10 digits").arg(empNum));
            continue;
        }
        if (seen.contains(numberKey(empNum))) {
            refuse(QStringLiteral("employee %1 appears twice").arg(empNum));
            continue;
        }
        // Noted before the remaining checks, so a second row for the same number is refused even
        // if the first turns out faulty. With skipBadRows, such an employee is then not imported
        // at all.
        seen.insert(numberKey(empNum));
        // From here on a fault does not end the row's checks, so that one run can report several,
        // such as a name that is too long together with an unknown department.
        bool good = true;
        for (qsizetype c = 0; c < present.size(); ++c) {
            const QString &column = present.at(c);
            // The ending "name" picks Lastname, Firstname and MiddleName for the wide limit;
            // empnum, MachineNum and DepartmentCode get the narrow one. Photo is exempt, since its
            // cell holds a file name that is not stored.
            const int width = column.endsWith(QLatin1String("name"), Qt::CaseInsensitive) ? kNameWidth : kCodeWidth;
            if (column != QLatin1String("Photo") && values.at(c).toString().size() > width) {
                refuse(QStringLiteral("%1 is longer than %2 characters").arg(column).arg(width));
                good = false;
            }
        }
        const qsizetype departmentAt = present.indexOf(QStringLiteral("DepartmentCode"));
        const QString department = departmentAt < 0 ? QString() : values.at(departmentAt).toString();
        if (!department.isEmpty() && !departments.contains(department)) {
            refuse(QStringLiteral("the department %1 does not exist; add it first").arg(department));
            good = false;
        }
        const qsizetype photoAt = present.indexOf(QStringLiteral("Photo"));
        if (photoAt >= 0) {
            const QString photoFile = values.at(photoAt).toString();
            // The file name is replaced by a null of byte array type, so it can never land in the
            // Photo column. The picture is made only for a row that is good so far, which spares
            // the work for rows already refused.
            values[photoAt] = QVariant(QMetaType(QMetaType::QByteArray));
            if (good && !photoFile.isEmpty()) {
                const auto photo = photoInFolder(csvFolder, photoFile);
                if (!photo.ok()) {
                    refuse(photo.status.description());
                    good = false;
                } else {
                    values[photoAt] = photo.value;
                }
            }
        }
        if (!good)
            continue;
        // The order must match the INSERT: the line first, then the values in the order of
        // present.
        stage.addBindValue(line);
        for (const QVariant &value : std::as_const(values))
            stage.addBindValue(value);
        // A failure here is the database's, not the row's, so it ends the import even with
        // skipBadRows.
        if (!stage.exec())
            return DbStatus::failure(QStringLiteral("%1 line %2: %3").arg(csvPath).arg(line).arg(errorOf(stage)));
        if (++staged % 10000 == 0)
            report(QStringLiteral("employees checked: %1").arg(staged));
    }
    // Releases the insert statement before the commit.
    stage.finish();
    if (!db.commit())
        return DbStatus::failure(db.lastError().text());
    // A file in another encoding would be stored with replacement characters.
    if (!csv.badUtf8Lines().isEmpty())
        return DbStatus::failure(QStringLiteral("%1: not UTF-8 text on line(s) %2; save the file as UTF-8. "
                                                "Nothing was imported.").arg(csvPath, joinedLines(csv.badUtf8Lines())));
    if (!csv.error().isEmpty())
        return DbStatus::failure(QStringLiteral("%1: %2").arg(csvPath, csv.error()));
    if (!problems.isEmpty() && !skipBadRows)
        return DbStatus::failure(QStringLiteral("%1: nothing was imported:\n  %2")
                                     .arg(csvPath, problems.join(QStringLiteral("\n  "))));
    // Problems get this far only with skipBadRows; without it the import has already ended.
    for (const QString &problem : std::as_const(problems))
        report(QStringLiteral("%1 %2 (left out)").arg(csvPath, problem));
    {
        // In the order of the masters' key, so that each step writes one stretch of them.
        QSqlQuery sort(db);
        // The new table numbers its rows from 1 in sorted order without gaps, and the steps below
        // cut it by rowid. The order is that of text, so "10" comes before "9".
        if (!sort.exec(QStringLiteral("CREATE TEMP TABLE import_sorted AS SELECT * FROM temp.import_rows ORDER BY empnum"))
            || !sort.exec(QStringLiteral("DROP TABLE temp.import_rows"))
            || !sort.exec(QStringLiteral("CREATE TEMP TABLE import_undo (tbl TEXT NOT NULL, empnum TEXT NOT NULL, "
                                         "existed INTEGER NOT NULL, MachineNum TEXT, Lastname TEXT, Firstname TEXT, "
                                         "MiddleName TEXT, DepartmentCode TEXT, Photo BLOB)")))
            return DbStatus::failure(errorOf(sort));
    }

    // Only the columns of the header are written: a column that is absent keeps what is stored.
    QStringList updates;
    // excluded is the row that was to be inserted, so an entry reads "Lastname =
    // excluded.Lastname". With empnum as the only column there is nothing to update: new numbers
    // are added and known ones stay untouched.
    for (const QString &column : std::as_const(present))
        if (column != QLatin1String("empnum"))
            updates << QStringLiteral("%1 = excluded.%1").arg(column);
    const QString conflict = updates.isEmpty() ? QStringLiteral("DO NOTHING")
                                               : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    // Written in steps of a short transaction each, with a pause between them in which the kiosks'
    // saves waiting for the lock (the busy timeout) take it. A file of more than one step keeps
    // what each row held before it (in the temporary database) so that a failed step undoes the
    // steps before it: the file is imported whole or not at all. (A process killed between steps
    // leaves the steps written; one transaction of any length would lock the kiosks out instead.)
    const qint64 steps = (staged + m_importStepRows - 1) / m_importStepRows;
    qint64 longestLockMs = 0;
    for (qint64 step = 0; step < steps; ++step) {
        // A step takes the rowids above from up to and including to: with steps of 1000, step 1
        // covers 1001 to 2000. The last range may reach beyond the last row, which does no harm.
        const qint64 from = step * m_importStepRows;
        const qint64 to = from + m_importStepRows;
        QElapsedTimer locked;
        locked.start();
        const DbStatus written = opened.value->inTransaction([&]() -> DbStatus {
            // Checked in the same transaction as the write. Only this step's rows are looked at,
            // and the one with the lowest CSV line is reported.
            if (present.contains(QStringLiteral("DepartmentCode"))) {
                // A department removed since the rows were checked.
                QSqlQuery gone(db);
                gone.prepare(QStringLiteral("SELECT line, DepartmentCode FROM temp.import_sorted WHERE rowid > ? AND "
                                            "rowid <= ? AND DepartmentCode NOT IN (SELECT Code FROM main.tbcDepartment) "
                                            "ORDER BY line LIMIT 1"));
                gone.addBindValue(from);
                gone.addBindValue(to);
                if (!gone.exec())
                    return DbStatus::failure(errorOf(gone));
                if (gone.next())
                    return DbStatus::failure(QStringLiteral("%1: nothing was imported:\n  line %2: the department %3 "
                                                            "does not exist; add it first")
                                                 .arg(csvPath, gone.value(0).toString(), gone.value(1).toString()));
            }
            for (const QString &t : std::as_const(tables)) {
                // Has to run before the upsert, while the master still holds the old values. The
                // LEFT JOIN also yields a row for an employee who is not there yet, with existed =
                // 0 and the rest NULL. Being part of the step's transaction, these notes are
                // rolled back together with a failed step. A single step needs none, as its own
                // rollback is enough.
                if (steps > 1) {
                    const DbStatus kept = execBound(
                        db,
                        QStringLiteral("INSERT INTO temp.import_undo SELECT ?, s.empnum, m.empnum IS NOT NULL, "
                                       "m.MachineNum, m.Lastname, m.Firstname, m.MiddleName, m.DepartmentCode, m.Photo "
                                       "FROM temp.import_sorted s LEFT JOIN main.%1 m ON m.empnum = s.empnum "
                                       "WHERE s.rowid > ? AND s.rowid <= ?").arg(t),
                        {t, from, to});
                    if (!kept.ok())
                        return kept;
                }
                // ON CONFLICT(empnum) needs a unique key on empnum in each master. The WHERE must
                // stay even if the range were dropped: directly after a FROM, SQLite would take ON
                // for a join condition.
                const DbStatus upserted = execBound(
                    db,
                    QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM temp.import_sorted WHERE rowid > ? AND "
                                   "rowid <= ? ON CONFLICT(empnum) %3").arg(t, columns, conflict),
                    {from, to});
                if (!upserted.ok())
                    return DbStatus::failure(QStringLiteral("%1: %2").arg(csvPath, upserted.description()));
            }
            return DbStatus::success();
        });
        // Measured around the whole call, with the start and the commit of the transaction
        // included.
        longestLockMs = qMax(longestLockMs, locked.elapsed());
        if (!written.ok()) {
            // In the first step nothing has been committed before, so there is nothing to take
            // back. Later, from is the number of staged rows that the finished steps wrote.
            if (step == 0)
                return written;
            const DbStatus undone = undoImport(*opened.value, tables);
            if (!undone.ok())
                return DbStatus::failure(QStringLiteral("%1\nThe %2 employees written before could not be taken back "
                                                        "(%3): restore the backup made before the import.")
                                             .arg(written.description())
                                             .arg(from)
                                             .arg(undone.description()));
            return written;
        }
        // No pause after the last step. Since another step follows, to is still below staged here.
        if (step + 1 < steps) {
            report(QStringLiteral("employees written: %1/%2").arg(to).arg(staged));
            QThread::msleep(kImportStepPauseMs);
        }
    }
    report(QStringLiteral("%1 employees imported (the database was locked for at most %2 s at a time)")
               .arg(staged)
               .arg(longestLockMs / 1000.0, 0, 'f', 1));
    return DbStatus::success();
}

// Puts the masters back to what import_undo recorded, all steps in one transaction: employees the
// import added are deleted, the others get their old values again. All six columns are restored,
// also those the file did not have, for which the old value is the same. Must run on the
// connection that did the import, because the temporary tables exist only there.
DbStatus PayrollAdmin::undoImport(EmbeddedConnection &connection, const QStringList &tables)
{
    QSqlDatabase db = connection.database();
    return connection.inTransaction([&]() -> DbStatus {
        QSqlQuery index(db);
        // Without the index, the subquery of the UPDATE would search the whole undo table for
        // every employee.
        if (!index.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.import_undo_key ON import_undo (tbl, empnum)")))
            return DbStatus::failure(errorOf(index));
        for (const QString &t : tables) {
            DbStatus status = execBound(db,
                                        QStringLiteral("DELETE FROM main.%1 WHERE empnum IN "
                                                       "(SELECT empnum FROM temp.import_undo WHERE tbl = ? AND NOT existed)")
                                            .arg(t),
                                        {t});
            if (status.ok())
                status = execBound(
                    db,
                    QStringLiteral("UPDATE main.%1 SET (MachineNum, Lastname, Firstname, MiddleName, DepartmentCode, "
                                   "Photo) = (SELECT u.MachineNum, u.Lastname, u.Firstname, u.MiddleName, "
                                   "u.DepartmentCode, u.Photo FROM temp.import_undo u WHERE u.tbl = ? AND "
                                   "u.empnum = %1.empnum) WHERE empnum IN "
                                   "(SELECT empnum FROM temp.import_undo WHERE tbl = ? AND existed)").arg(t),
                    {t, t});
            if (!status.ok())
                return status;
        }
        return DbStatus::success();
    });
}

// Adds one fingerprint per image, numbered on from the employee's highest FingerIndex. An image
// that cannot be turned into a record ends the call before the database is even opened.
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
        // Counts the employee in both masters together, so being in either one is enough. The
        // second column is the highest finger number so far, or 0 when there is none.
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
        // Raised before each insert: with 2 as the highest, three images become 3, 4 and 5; the
        // first finger of an employee is 1. Reading the maximum and inserting share one
        // transaction.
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

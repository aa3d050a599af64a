/*
 * Loads the numbered schema steps of a backend from a folder and derives from them the newest
 * version the program knows. Each file goes through SchemaStepFile::parse, and the first file that
 * fails ends the load. The steps shipped with the program take the same path through Qt's resource
 * system.
 */
#include "database/schema/SchemaSteps.h"

#include "database/schema/SchemaStepFile.h"

#include <QDir>
#include <QFile>

namespace SchemaSteps {

// These names are part of the resource paths that compiled() builds.
QString folderOf(DatabaseSettings::Kind kind)
{
    switch (kind) {
    case DatabaseSettings::Kind::Embedded:
        return QStringLiteral("sqlite");
    case DatabaseSettings::Kind::PostgreSql:
        return QStringLiteral("postgresql");
    case DatabaseSettings::Kind::SqlServer:
        return QStringLiteral("sqlserver");
    }
    return {};
}

DbResult<QList<SchemaStep>> fromFolder(const QString &folder, DatabaseSettings::Kind kind)
{
    using Result = DbResult<QList<SchemaStep>>;
    QList<SchemaStep> steps;
    // Sorting by name gives number order because the numbers are padded to three digits. A folder
    // that is missing or has no .sql files gives an empty list, not an error.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &fileName : files) {
        QFile file(folder + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::ReadOnly))
            return Result::failure(QStringLiteral("The step file %1 cannot be read.").arg(file.fileName()));
        DbResult<SchemaStep> step = SchemaStepFile::parse(fileName, QString::fromUtf8(file.readAll()), kind);
        if (!step.ok())
            return Result::failure(step.status.description());
        // After 001 and 002 the next number must be 3; a file 004 fails as following 002, and a
        // second 002 fails too.
        if (step.value.number != int(steps.size()) + 1)
            return Result::failure(QStringLiteral("The steps of %1 are not numbered 001, 002, ... without a gap or a "
                                                  "repeat: %2 follows %3.")
                                       .arg(folder, fileName)
                                       .arg(steps.size(), 3, 10, QLatin1Char('0')));
        steps << step.value;
    }
    return {steps, DbStatus::success()};
}

DbResult<QList<SchemaStep>> compiled(DatabaseSettings::Kind kind)
{
    return fromFolder(QStringLiteral(":/sql/%1/steps").arg(folderOf(kind)), kind);
}

int newestVersion()
{
    // Every backend has the same steps (a test holds them to it): the file's are the reference.
    const DbResult<QList<SchemaStep>> steps = compiled(DatabaseSettings::Kind::Embedded);
    // An empty list counts as version 1, the base schema.
    return steps.value.isEmpty() ? 1 : steps.value.last().number;
}

} // namespace SchemaSteps

#include "database/schema/SchemaStepFile.h"

#include <QRegularExpression>

namespace SchemaStepFile {

namespace {

// Statements ending with ";" at the end of a line, as ServerSchema::splitStatements reads them,
// and (sqlite) a trigger whole: its body's statements end with ";" too, so the trigger ends only
// at a line ending in "END;" (alone, or after a one-line body).
QStringList statementsOf(const QString &text, bool sqlite)
{
    static const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression triggerEnd(QStringLiteral("(^|\\s|;)END\\s*;\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString current;
    bool inBody = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!inBody && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        current += line + QLatin1Char('\n');
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        if (inBody || !trimmed.endsWith(QLatin1Char(';')))
            continue;
        if (sqlite && trigger.match(current).hasMatch() && !triggerEnd.match(line).hasMatch())
            continue;
        statements << current.trimmed();
        current.clear();
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

QStringList batchesOf(const QString &text)
{
    static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList batches;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (go.match(line).hasMatch()) {
            batches << current;
            current.clear();
        } else {
            current += line + QLatin1Char('\n');
        }
    }
    batches << current;
    // A batch of comments alone (the header) runs nothing.
    QStringList kept;
    for (const QString &batch : batches) {
        bool hasCode = false;
        for (const QString &line : batch.split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("--")))
                hasCode = true;
        }
        if (hasCode)
            kept << batch.trimmed();
    }
    return kept;
}

} // namespace

DbResult<SchemaStep> parse(const QString &fileName, const QString &text, DatabaseSettings::Kind kind)
{
    using Result = DbResult<SchemaStep>;
    static const QRegularExpression namePattern(QStringLiteral("^([0-9]{3})-([a-z0-9][a-z0-9-]*)\\.sql$"));
    const QRegularExpressionMatch named = namePattern.match(fileName);
    if (!named.hasMatch())
        return Result::failure(QStringLiteral("The step file %1 is not named NNN-short-name.sql.").arg(fileName));
    SchemaStep step;
    step.number = named.captured(1).toInt();
    step.name = named.captured(2);
    if (step.number < 1)
        return Result::failure(QStringLiteral("The step file %1: steps are numbered from 001.").arg(fileName));

    bool hasDescription = false, hasAdditive = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!trimmed.startsWith(QLatin1String("--")))
            break; // the header ends at the first statement
        const QString comment = trimmed.mid(2).trimmed();
        if (comment.startsWith(QLatin1String("description:"))) {
            step.description = comment.mid(int(qstrlen("description:"))).trimmed();
            hasDescription = !step.description.isEmpty();
        } else if (comment.startsWith(QLatin1String("additive:"))) {
            const QString value = comment.mid(int(qstrlen("additive:"))).trimmed();
            if (value != QLatin1String("yes") && value != QLatin1String("no"))
                return Result::failure(
                    QStringLiteral("The step file %1: \"-- additive:\" must be yes or no, not \"%2\".").arg(fileName, value));
            step.additive = value == QLatin1String("yes");
            hasAdditive = true;
        }
    }
    if (!hasDescription || !hasAdditive)
        return Result::failure(QStringLiteral("The step file %1 lacks its \"-- description:\" or \"-- additive:\" line.")
                                   .arg(fileName));
    step.statements = kind == DatabaseSettings::Kind::SqlServer ? batchesOf(text)
                                                                 : statementsOf(text, kind == DatabaseSettings::Kind::Embedded);
    if (step.statements.isEmpty())
        return Result::failure(QStringLiteral("The step file %1 holds no statement.").arg(fileName));
    return {step, DbStatus::success()};
}

} // namespace SchemaStepFile

/*
 * Turns the name and text of one step file into a SchemaStep, or into a message that names the
 * file. The file name gives number and name, the leading comment lines give description and
 * additive flag, and the whole text is then split into statements in the way the backend needs.
 * Nothing is run here.
 */
#include "database/schema/SchemaStepFile.h"

#include "database/server/ServerSchema.h"

#include <QRegularExpression>

namespace SchemaStepFile {

namespace {

// Cuts the text at lines that hold only GO, which is a separator of the client tools and not a
// statement SQL Server understands.
QStringList batchesOf(const QString &text)
{
    // Case and surrounding blanks do not matter, so "go" and a GO followed by a carriage return
    // also separate.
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
    // The last batch needs no GO after it.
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
    // "006-some-name.sql" gives number 6 and name "some-name"; "6-some-name.sql" and names with
    // capitals are refused.
    static const QRegularExpression namePattern(QStringLiteral("^([0-9]{3})-([a-z0-9][a-z0-9-]*)\\.sql$"));
    const QRegularExpressionMatch named = namePattern.match(fileName);
    if (!named.hasMatch())
        return Result::failure(QStringLiteral("The step file %1 is not named NNN-short-name.sql.").arg(fileName));
    SchemaStep step;
    step.number = named.captured(1).toInt();
    step.name = named.captured(2);
    // The pattern lets 000 through, but version 0 is the state before the first step.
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
            // A description line without text counts as missing.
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
    // Both lines are required, so a step cannot silently count as not additive because its author
    // left the flag out.
    if (!hasDescription || !hasAdditive)
        return Result::failure(QStringLiteral("The step file %1 lacks its \"-- description:\" or \"-- additive:\" line.")
                                   .arg(fileName));
    step.statements = kind == DatabaseSettings::Kind::SqlServer ? batchesOf(text) : ServerSchema::splitStatements(text);
    if (step.statements.isEmpty())
        return Result::failure(QStringLiteral("The step file %1 holds no statement.").arg(fileName));
    return {step, DbStatus::success()};
}

} // namespace SchemaStepFile

#pragma once

#include "database/schema/SchemaStep.h"
#include "database/schema/SchemaSteps.h"

#include <QList>

// The built-in steps of a backend followed by one more, numbered after the newest: the steps a
// test hands to the runner to watch a step that is not part of the product.
inline QList<SchemaStep> builtInStepsAnd(DatabaseSettings::Kind kind, const QStringList &statements, bool additive = false)
{
    QList<SchemaStep> steps = SchemaSteps::compiled(kind).value;
    SchemaStep extra;
    extra.number = SchemaSteps::newestVersion() + 1;
    extra.name = QStringLiteral("half-way");
    extra.description = QStringLiteral("a table, a row, then a column that is there already");
    extra.additive = additive;
    extra.statements = statements;
    steps << extra;
    return steps;
}

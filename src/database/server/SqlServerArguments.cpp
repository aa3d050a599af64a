/*
 * Compares each argument's size, in QString's UTF-16 units, with kMaxCharacters and stops at the
 * first that is longer: 4000 pass, 4001 fail. The position in the message counts from 1.
 */
#include "database/server/SqlServerArguments.h"

namespace SqlServerArguments {

DbStatus check(const QString &procedure, const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i).size() > kMaxCharacters)
            return DbStatus::failure(QStringLiteral("Argument %1 of %2 is longer than %3 characters.")
                                         .arg(i + 1)
                                         .arg(procedure)
                                         .arg(kMaxCharacters));
    }
    return DbStatus::success();
}

} // namespace SqlServerArguments

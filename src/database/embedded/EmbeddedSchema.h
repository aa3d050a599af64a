#pragma once

#include <QStringList>

// The PAYROLL schema of the embedded file: the masters, departments,
// registered fingerprints, terminals, punches and the prepared time records.
namespace EmbeddedSchema {

// One statement per entry, in the order to run them on an empty file.
QStringList statements();

} // namespace EmbeddedSchema

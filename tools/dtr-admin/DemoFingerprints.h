#pragma once

#include <QByteArrayList>
#include <QString>

// The minutiae records that the demo company registers for an employee: the
// synthetic finger of that employee number (the simulated reader places the
// same finger), one record per registration impression.
QByteArrayList demoFingerprintRecords(const QString &empNum);

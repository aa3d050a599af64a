#pragma once

#include <QByteArrayList>
#include <QString>

// The minutiae records that the demo company registers for an employee: two
// synthetic fingers whose masters follow from the employee number, so that the
// simulated reader can make new impressions of them at any time.
QByteArrayList demoFingerprintRecords(const QString &empNum);
